/*
 * Lets one thread end another's request by setting a flag and shutting down the sockets registered
 * under the mutex. A thread-local pointer, set by Scope, tells code on a thread which token
 * applies to it.
 */
#include "CancelToken.h"

#include <sys/socket.h>

namespace {

thread_local TCancelToken* t_current = nullptr;

} // namespace

void TCancelToken::cancel()
{
    // The flag is set before the lock is taken: a socket registered after the loop below finds it
    // set in addSocket and is shut down there.
    m_cancelled.store(true);
    const std::lock_guard lock(m_mutex);
    // Only shut down, never closed here: the descriptor stays the request's until it closes it.
    for (const int fd : std::as_const(m_sockets))
        ::shutdown(fd, SHUT_RDWR);
}

void TCancelToken::addSocket(int fd)
{
    const std::lock_guard lock(m_mutex);
    m_sockets.append(fd);
    if (m_cancelled.load())
        ::shutdown(fd, SHUT_RDWR);
}

void TCancelToken::removeSocket(int fd)
{
    const std::lock_guard lock(m_mutex);
    m_sockets.removeOne(fd);
}

TCancelToken* TCancelToken::current()
{
    return t_current;
}

// Keeping the previous token lets scopes nest; they must end in reverse order on the same thread.
TCancelToken::Scope::Scope(TCancelToken* token)
    : m_previous(t_current)
{
    t_current = token;
}

TCancelToken::Scope::~Scope()
{
    t_current = m_previous;
}
