/*
 * Serves one request per accepted socket: it picks a plain or TLS transport, puts a
 * ConnectionStream with the limits over it and hands that to httplib. The logger and
 * process_and_close_socket() share a per-thread record, so a refusal by the stream is logged once,
 * with its own status. Set the request log before serving, as workers read m_log without a lock.
 */
#include "GuardedServer.h"

#include "TlsTransport.h"
#include "WorkerPool.h"

#include <fstream>
#include <memory>
#include <sys/socket.h>

namespace {

struct CurrentConnection {
    const ConnectionStream* stream = nullptr;
    bool logged = false;
};

// The httplib logger is not told which connection it logs, so the worker thread leaves it here.
thread_local CurrentConnection t_connection;

}

GuardedServer::GuardedServer(const ConnectionStream::Limits& limits, SSL_CTX* tls, size_t maxWorkers)
    : m_limits(limits)
    , m_tls(tls)
{
    new_task_queue = [maxWorkers] { return new WorkerPool(maxWorkers); };
    set_payload_max_length(limits.maxBodyBytes);
    set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        t_connection.logged = true;
        const int refused = t_connection.stream ? t_connection.stream->refusal() : 0;
        if (m_log)
            m_log(req, refused ? refused : res.status);
    });
}

void GuardedServer::setRequestLog(RequestLog log)
{
    m_log = std::move(log);
}

int GuardedServer::systemMaxBacklog()
{
    std::ifstream in("/proc/sys/net/core/somaxconn");
    int value = 0;
    if (in >> value && value > 0)
        return value;
    return SOMAXCONN;
}

bool GuardedServer::useLongestBacklog()
{
    // Listening again on a listening socket only changes the length of its queue.
    return ::listen(svr_sock_, systemMaxBacklog()) == 0;
}

bool GuardedServer::process_and_close_socket(int sock)
{
    // Taken before the TLS handshake, so a slow handshake uses up the request's own time.
    const auto start = Transport::Clock::now();
    std::unique_ptr<Transport> transport
        = m_tls ? std::make_unique<TlsTransport>(sock, m_tls) : std::make_unique<Transport>(sock);
    ConnectionStream stream(*transport, m_limits, start);
    bool served = false;
    if (transport->open(start + m_limits.requestTime)) {
        t_connection = { &stream, false };
        bool closed = false;
        served = process_request(stream, true, closed, nullptr);
        // Covers a request refused before httplib reached its logger.
        if (stream.refusal() && !t_connection.logged && m_log) {
            httplib::Request unread;
            unread.method = "-";
            unread.path = "-";
            m_log(unread, stream.refusal());
        }
        t_connection = {};
    }
    transport->close();
    return served;
}
