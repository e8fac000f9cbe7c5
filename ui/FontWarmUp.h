#pragma once

#include <thread>

// Loads the system's font configuration on a thread of its own while the main thread connects
// to the display. The first window cannot lay out its text before the configuration is read,
// and reading it takes about as long as the connection.
class TFontWarmUp {
public:
    TFontWarmUp();
    ~TFontWarmUp();
    TFontWarmUp(const TFontWarmUp&) = delete;
    TFontWarmUp& operator=(const TFontWarmUp&) = delete;

    // Waits until the configuration is loaded; call before the first text is measured, so that
    // the main thread does not load it a second time.
    void wait();

private:
    std::thread FThread;
};
