#include "FontWarmUp.h"

#include <fontconfig/fontconfig.h>
#include <system_error>

TFontWarmUp::TFontWarmUp()
{
    try {
        // The configuration becomes the process's current one, which Qt's font database uses.
        FThread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: Qt loads the configuration itself when it first needs it.
    }
}

TFontWarmUp::~TFontWarmUp()
{
    wait();
}

void TFontWarmUp::wait()
{
    if (FThread.joinable())
        FThread.join();
}
