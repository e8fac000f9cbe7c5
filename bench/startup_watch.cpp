// Start-up benchmark helper: watches the X display from outside the program.
//   bench_startup_watch TITLE PROGRAM [ARGS...]
// Starts PROGRAM and waits until a top-level window titled TITLE is mapped on the display in
// DISPLAY; prints "shown_us=N" (from just before the process is started), then stops PROGRAM.
// xdotool's --sync polls every half second, too coarse for this; map events arrive at once.
// Meant for a bare X server without a window manager, where top-levels are children of root.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace {

constexpr int kTimeoutMs = 30000;

// The window's _NET_WM_NAME (UTF-8), else its WM_NAME.
std::string titleOf(Display* display, Window window)
{
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    for (const auto& [property, type] :
        { std::pair { netName, utf8 }, std::pair { XA_WM_NAME, XA_STRING } }) {
        Atom actualType = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(
                display, window, property, 0, 1024, False, type, &actualType, &format, &items, &after, &data)
                == Success
            && data) {
            std::string text(reinterpret_cast<char*>(data), items);
            XFree(data);
            if (actualType == type && !text.empty())
                return text;
        }
    }
    return {};
}

int ignoreErrors(Display*, XErrorEvent*)
{
    // A window may be gone before its title is read.
    return 0;
}

void stop(pid_t child)
{
    kill(child, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(child, nullptr, WNOHANG) == child)
            return;
        usleep(20000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TITLE PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "bench_startup_watch: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    pid_t child = 0;
    if (const int rc = posix_spawn(&child, argv[2], nullptr, nullptr, argv + 2, environ); rc != 0) {
        std::fprintf(stderr, "bench_startup_watch: cannot start %s: %s\n", argv[2], std::strerror(rc));
        return 1;
    }

    const auto deadline = started + std::chrono::milliseconds(kTimeoutMs);
    pollfd watched { ConnectionNumber(display), POLLIN, 0 };
    while (true) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || titleOf(display, event.xmap.window) != title)
                continue;
            const auto shown = Clock::now();
            std::printf("shown_us=%lld\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::microseconds>(shown - started).count()));
            std::fflush(stdout);
            stop(child);
            XCloseDisplay(display);
            return 0;
        }
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "bench_startup_watch: %s ended before its window was shown\n", argv[2]);
            return 1;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            std::fprintf(
                stderr, "bench_startup_watch: no window \"%s\" within %d ms\n", title.c_str(), kTimeoutMs);
            stop(child);
            return 1;
        }
        // Wakes for the display, or every 50 ms to notice a program that ended.
        if (poll(&watched, 1, static_cast<int>(std::min<long long>(left.count(), 50))) < 0 && errno != EINTR)
            return 1;
    }
}
