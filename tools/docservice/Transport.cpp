/*
 * Reads and writes a non-blocking socket against an absolute deadline. receive and send try the
 * system call first and turn to waitFor only when it would block, so bytes already there are
 * delivered even after the deadline. close ends the conversation, but the descriptor itself is
 * released by the destructor.
 */
#include "Transport.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

Transport::Transport(int fd)
    : m_fd(fd)
{
    const int flags = fcntl(m_fd, F_GETFL, 0);
    if (flags >= 0)
        fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
}

Transport::~Transport()
{
    ::close(m_fd);
}

bool Transport::open(Clock::time_point)
{
    return true;
}

bool Transport::waitFor(short events, Clock::time_point deadline) const
{
    for (;;) {
        // Worked out anew on each pass, so interrupted polls do not extend the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p { m_fd, events, 0 };
        // The extra millisecond makes up for the truncation: 1500.7 ms left become 1500, and poll
        // gets 1501. The cap keeps the value within int; a longer wait just loops.
        const int rc = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count() + 1, 60000)));
        // This includes error and hang-up events; the caller's next recv or send then reports
        // them.
        if (rc > 0)
            return true;
        if (rc < 0 && errno != EINTR)
            return false;
    }
}

ssize_t Transport::receive(char* buffer, size_t size, Clock::time_point deadline)
{
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, size, 0);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(POLLIN, deadline))
            return -1;
    }
}

ssize_t Transport::send(const char* data, size_t size, Clock::time_point deadline)
{
    for (;;) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of
        // SIGPIPE.
        const ssize_t n = ::send(m_fd, data, size, MSG_NOSIGNAL);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(POLLOUT, deadline))
            return -1;
    }
}

void Transport::close()
{
    // Unread request bytes would turn the close into a reset that can overtake the answer, so
    // read a little of what is left before closing.
    ::shutdown(m_fd, SHUT_WR);
    const auto until = Clock::now() + std::chrono::milliseconds(200);
    char scrap[4096];
    for (size_t drained = 0; drained < 256 * 1024;) {
        // Named explicitly to read raw socket bytes even when a derived class overrides receive.
        // The time and size limits keep a slow or endless sender from holding the thread.
        const ssize_t n = Transport::receive(scrap, sizeof scrap, until);
        if (n <= 0)
            break;
        drained += static_cast<size_t>(n);
    }
}
