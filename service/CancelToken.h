#pragma once

#include <QList>
#include <atomic>
#include <mutex>

// Asks the requests of one service call to stop. A request checks it between its transfer steps
// and registers its sockets here, so that a cancel wakes a request that waits on a silent peer
// at once instead of at its next check.
// Threads: cancel() and cancelled() from any; the sockets from the request's own.
class TCancelToken {
public:
    TCancelToken() = default;
    TCancelToken(const TCancelToken&) = delete;
    TCancelToken& operator=(const TCancelToken&) = delete;

    // From any thread; the request in flight ends as a transport failure.
    void cancel();
    bool cancelled() const { return m_cancelled.load(); }

    // The request's own sockets, for as long as they are open.
    void addSocket(int fd);
    void removeSocket(int fd);

    // The token of the call running on this thread; null outside one.
    static TCancelToken* current();

    // Makes token the current one of this thread for the scope's life.
    class Scope {
    public:
        explicit Scope(TCancelToken* token);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        TCancelToken* m_previous;
    };

private:
    std::atomic<bool> m_cancelled { false };
    std::mutex m_mutex;
    QList<int> m_sockets;
};
