#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// SIGTERM (the session ending, a shutdown) as a call on the event loop: the handler only writes
// a byte into a socket pair, and its notifier runs onTerminate on the GUI thread, where the
// program closes in order. One per process.
class TTerminationSignal : public QObject {
    Q_OBJECT

public:
    explicit TTerminationSignal(std::function<void()> onTerminate, QObject* parent = nullptr);
    ~TTerminationSignal() override;

private:
    std::function<void()> m_onTerminate;
    QSocketNotifier* m_notifier = nullptr;
};
