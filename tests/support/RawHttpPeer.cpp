/*
 * Plays an HTTP server for tests on a thread of its own, taking one connection at a time. For each
 * connection the thread picks a step, reads the request, records it, forwards it if the step says
 * so, and then sends or withholds the answer. The test's thread shares the steps, the upstream
 * port and the recorded requests with it under one mutex, which is not held during network calls.
 * The destructor wakes the thread through a pipe and joins it before closing the descriptors. Free
 * functions at the end cut a recorded request into its parts.
 */
#include "RawHttpPeer.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The name is matched in any letter case, and its 15 characters are cut off before the number is
// read. A head without the header counts as having no body, so the request ends at its blank line.
qsizetype contentLength(const QByteArray& head)
{
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.toLower().startsWith("content-length:"))
            return l.mid(15).trimmed().toLongLong();
    }
    return 0;
}

// A slow reader gives up when the peer stops: the client's unsent bytes would keep it going.
QByteArray readRequest(int fd, int pauseMs, const std::atomic<bool>& stop)
{
    QByteArray data;
    char buffer[8192];
    size_t chunk = sizeof buffer;
    if (pauseMs > 0) {
        // A small window too, so that the sender's data waits on the wire rather than in our buffer.
        const int small = 4096;
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        chunk = 4096;
    }
    qsizetype headEnd = -1;
    for (;;) {
        pollfd p { fd, POLLIN, 0 };
        // Ten seconds of silence end the reading, and whatever has arrived so far is returned as
        // the request.
        if (poll(&p, 1, 10000) <= 0)
            return data;
        if (pauseMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            if (stop)
                return data;
        }
        const ssize_t n = ::read(fd, buffer, chunk);
        if (n <= 0)
            return data;
        data.append(buffer, n);
        // The search covers all data so far, so a blank line split between two reads is still
        // found.
        if (headEnd < 0)
            headEnd = data.indexOf("\r\n\r\n");
        // With a head of 100 bytes and a Content-Length of 20, the request is whole at 100 + 4 +
        // 20 = 124 bytes.
        if (headEnd >= 0 && data.size() >= headEnd + 4 + contentLength(data.left(headEnd)))
            return data;
    }
}

} // namespace

RawHttpPeer::RawHttpPeer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname below reads back which one it was.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || ::listen(m_listener, 16) != 0
        || getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || ::pipe(m_wake) != 0) {
        std::perror("RawHttpPeer");
        std::abort();
    }
    m_port = ntohs(addr.sin_port);
    // The thread starts last because serve uses the listener and the wake pipe at once.
    m_thread = std::thread([this] { serve(); });
}

RawHttpPeer::~RawHttpPeer()
{
    // The flag must be set before the byte is written: the woken thread goes straight back to its
    // loop condition and has to find it true. The descriptors stay open until the join, as the
    // thread still polls them.
    m_stop = true;
    [[maybe_unused]] const ssize_t n = ::write(m_wake[1], "x", 1);
    m_thread.join();
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

QString RawHttpPeer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void RawHttpPeer::enqueue(const QByteArray& rawReply)
{
    enqueue(Step { rawReply });
}

void RawHttpPeer::enqueue(const Step& step)
{
    std::lock_guard lock(m_mutex);
    m_steps.append(step);
}

void RawHttpPeer::setUpstream(quint16 port)
{
    std::lock_guard lock(m_mutex);
    m_upstream = port;
}

QByteArray RawHttpPeer::forward(const QByteArray& request) const
{
    quint16 port = 0;
    {
        // The port is copied so that the lock is free again before the slow network calls, and
        // requests() or enqueue() need not wait for them.
        std::lock_guard lock(m_mutex);
        port = m_upstream;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    QByteArray answer;
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        // The upstream closes after its answer, so the answer is everything up to the end.
        const qsizetype lineEnd = request.indexOf("\r\n");
        // The extra header goes in right after the request line, so "GET /a HTTP/1.1" is followed
        // by "Connection: close" and then the client's own headers unchanged.
        const QByteArray upstreamRequest
            = request.left(lineEnd + 2) + "Connection: close\r\n" + request.mid(lineEnd + 2);
        qsizetype sent = 0;
        while (sent < upstreamRequest.size()) {
            const ssize_t n
                = ::write(fd, upstreamRequest.constData() + sent, size_t(upstreamRequest.size() - sent));
            if (n <= 0)
                break;
            sent += n;
        }
        char buffer[8192];
        pollfd p { fd, POLLIN, 0 };
        ssize_t n = 0;
        while (poll(&p, 1, 10000) > 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0)
            answer.append(buffer, n);
    }
    if (fd >= 0)
        ::close(fd);
    // A failed connection and an upstream that sends nothing both reach the client as a 502.
    return answer.isEmpty() ? reply(502, "upstream unreachable") : answer;
}

QList<QByteArray> RawHttpPeer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QByteArray RawHttpPeer::reply(int status, const QByteArray& body, const QList<QByteArray>& headers)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\n";
    for (const QByteArray& h : headers)
        out += h + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return out;
}

void RawHttpPeer::serve()
{
    while (!m_stop) {
        pollfd fds[2] = { { m_listener, POLLIN, 0 }, { m_wake[0], POLLIN, 0 } };
        // The poll has no timeout, so without the wake pipe an idle peer would never notice the
        // stop.
        if (poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN))
            continue;
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        // The step is taken on accepting, before the request is read, so a step enqueued later
        // serves a later connection. Scripted steps come before the upstream, and the 404 comes
        // last.
        Step step;
        {
            std::lock_guard lock(m_mutex);
            if (!m_steps.isEmpty())
                step = m_steps.takeFirst();
            else if (m_upstream)
                step.forward = true;
            else
                step.reply = reply(404, "no scripted reply");
        }
        const QByteArray request = readRequest(fd, step.readPauseMs, m_stop);
        {
            std::lock_guard lock(m_mutex);
            // Recording comes before answering, so a client that has its reply can already find
            // its request in requests().
            m_requests.append(request);
        }
        const QByteArray upstreamAnswer = step.forward ? forward(request) : QByteArray();
        // A step that forwards and also has a reply still lets the upstream act on the request,
        // but the client gets the scripted bytes instead.
        const QByteArray answer = !step.answer       ? QByteArray()
            : (step.forward && step.reply.isEmpty()) ? upstreamAnswer
                                                     : step.reply;
        if (!step.answer && step.holdOpen) {
            char drain[256];
            pollfd p { fd, POLLIN, 0 };
            // The short timeout lets the loop look at the stop flag five times a second while the
            // client stays silent.
            while (!m_stop && poll(&p, 1, 200) >= 0) {
                if ((p.revents & (POLLIN | POLLHUP | POLLERR)) && ::read(fd, drain, sizeof drain) <= 0)
                    break;
            }
        }
        qsizetype sent = 0;
        while (sent < answer.size()) {
            if (step.writePauseMs > 0 && sent > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(step.writePauseMs));
            // With a pause, a 40-byte answer goes out as 16, 16 and 8 bytes, with a wait before
            // the second and third piece.
            const qsizetype piece
                = step.writePauseMs > 0 ? qMin<qsizetype>(16, answer.size() - sent) : answer.size() - sent;
            // MSG_NOSIGNAL turns a client that has already left into an error return; otherwise
            // SIGPIPE could end the test process.
            const ssize_t n = ::send(fd, answer.constData() + sent, size_t(piece), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
        if (step.readPauseMs > 0) {
            // Through the small window the rest of the request would take a minute to drain.
            const linger reset { 1, 0 };
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            ::close(fd);
            continue;
        }
        ::shutdown(fd, SHUT_WR);
        // Reading on until the client closes, or is silent for two seconds, keeps unread bytes
        // from turning the close into a reset that could cost the client the end of its answer.
        char drain[256];
        pollfd p { fd, POLLIN, 0 };
        while (poll(&p, 1, 2000) > 0 && ::read(fd, drain, sizeof drain) > 0) { }
        ::close(fd);
    }
}

QByteArray requestLine(const QByteArray& raw)
{
    return raw.left(raw.indexOf("\r\n"));
}

QList<QByteArray> headerLines(const QByteArray& raw)
{
    const qsizetype end = raw.indexOf("\r\n\r\n");
    QList<QByteArray> lines = raw.left(end).split('\n');
    // The first line is the request line, not a header.
    lines.removeFirst();
    // Splitting at the line feed leaves the carriage return on the lines, except on the last one,
    // whose line end was cut off with the blank line.
    for (QByteArray& l : lines)
        l.chop(l.endsWith('\r') ? 1 : 0);
    return lines;
}

QByteArray requestBody(const QByteArray& raw)
{
    const qsizetype end = raw.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : raw.mid(end + 4);
}
