#pragma once

#include <chrono>
#include <cstddef>
#include <sys/types.h>

// One accepted connection's bytes, read and written without blocking past a deadline.
class Transport {
public:
    using Clock = std::chrono::steady_clock;

    // Takes over the socket (made non-blocking) and closes it when destroyed.
    explicit Transport(int fd);
    virtual ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    int fd() const { return m_fd; }
    // Waits until the peer can be served (for TLS, the handshake); false when it cannot by then.
    virtual bool open(Clock::time_point deadline);
    // Some bytes, 0 at the end of the stream, -1 on an error or when the deadline passes first.
    virtual ssize_t receive(char* buffer, size_t size, Clock::time_point deadline);
    // Some of the bytes, -1 on an error or when the deadline passes first.
    virtual ssize_t send(const char* data, size_t size, Clock::time_point deadline);
    virtual void close();

protected:
    // Waits for POLLIN or POLLOUT until the deadline.
    bool waitFor(short events, Clock::time_point deadline) const;

private:
    int m_fd;
};
