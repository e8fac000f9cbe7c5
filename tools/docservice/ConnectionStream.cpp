/*
 * Feeds the HTTP parser from a transport through one small buffer while it counts what the parser
 * is given. A read takes buffered bytes, refilling when there are none, and passes them through
 * the head and body counters before copying them out. The first broken bound sends a complete
 * error answer from here and records its status; from then on reads fail and writes only pretend
 * to succeed. The request has one fixed deadline, while writes get a fresh idle limit for each
 * send.
 */
#include "ConnectionStream.h"

#include "JsonWriter.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

// For a family other than IPv4 or IPv6 the ip becomes empty and the port keeps the caller's value.
void addressOf(const sockaddr_storage& addr, std::string& ip, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(addr);
        inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
        port = ntohs(in.sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(addr);
        inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
        port = ntohs(in6.sin6_port);
    }
    ip = text;
}

}

ConnectionStream::ConnectionStream(
    Transport& transport, const Limits& limits, Transport::Clock::time_point start)
    : m_transport(transport)
    , m_limits(limits)
    , m_deadline(start + limits.requestTime)
{
}

bool ConnectionStream::is_readable() const
{
    if (m_refusal)
        return false;
    // Bytes already in the buffer are invisible to poll, so they must be looked at first.
    if (m_begin < m_end)
        return true;
    pollfd p { m_transport.fd(), POLLIN, 0 };
    return ::poll(&p, 1, 0) > 0;
}

bool ConnectionStream::is_writable() const
{
    pollfd p { m_transport.fd(), POLLOUT, 0 };
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_limits.writeIdle);
    return ::poll(&p, 1, static_cast<int>(left.count())) > 0;
}

bool ConnectionStream::fill()
{
    const ssize_t n = m_transport.receive(m_buffer, sizeof m_buffer, m_deadline);
    if (n > 0) {
        m_begin = 0;
        m_end = static_cast<size_t>(n);
        return true;
    }
    // Only a failure at or past the deadline earns a 408. An orderly close or an earlier error
    // just returns false, which read() reports as 0, the end of the stream.
    if (n < 0 && Transport::Clock::now() >= m_deadline)
        refuse(408, "Request Timeout", "the request did not arrive in time");
    return false;
}

ssize_t ConnectionStream::read(char* ptr, size_t size)
{
    if (m_refusal)
        return -1;
    if (m_begin == m_end && !fill())
        return m_refusal ? -1 : 0;
    const size_t n = std::min(size, m_end - m_begin);
    // Counting comes before the copy, so the parser never receives the bytes that broke a bound.
    if (!account(m_buffer + m_begin, n))
        return -1;
    std::memcpy(ptr, m_buffer + m_begin, n);
    m_begin += n;
    return static_cast<ssize_t>(n);
}

bool ConnectionStream::account(const char* data, size_t size)
{
    size_t i = 0;
    for (; i < size && !m_headDone; ++i) {
        ++m_headBytes;
        ++m_lineBytes;
        if (data[i] == '\n') {
            ++m_headLines;
            // A line of only CRLF after the request line ends the head.
            m_headDone = m_headLines > 1 && m_lineBytes == 2 && m_previous == '\r';
            m_lineBytes = 0;
        }
        m_previous = data[i];
        if (m_headBytes > m_limits.maxHeadBytes || m_headLines > m_limits.maxHeaderLines + 2) {
            refuse(431, "Request Header Fields Too Large", "the request head is too large");
            return false;
        }
    }
    // The loop stops just after the head, so the rest is body: if 300 bytes arrive and the head
    // ends at byte 250, 50 are added here.
    m_bodyBytes += size - i;
    if (m_bodyBytes > m_limits.maxBodyBytes) {
        refuse(413, "Payload Too Large", "the request body is too large");
        return false;
    }
    return true;
}

void ConnectionStream::refuse(int status, std::string_view reason, std::string_view message)
{
    m_refusal = status;
    const std::string body = errorJson(message);
    std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason)
        + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
    // One limit of two seconds covers the whole answer, however many sends it takes, so a client
    // that does not read cannot hold the worker for long.
    const auto until = Transport::Clock::now() + std::chrono::seconds(2);
    for (size_t sent = 0; sent < answer.size();) {
        const ssize_t n = m_transport.send(answer.data() + sent, answer.size() - sent, until);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
}

ssize_t ConnectionStream::write(const char* ptr, size_t size)
{
    // After a refusal the client has its answer; the parser's own error answer goes nowhere.
    if (m_refusal)
        return static_cast<ssize_t>(size);
    size_t sent = 0;
    while (sent < size) {
        // The limit is renewed for each send: a slow client may take long in total as long as it
        // keeps accepting bytes.
        const ssize_t n
            = m_transport.send(ptr + sent, size - sent, Transport::Clock::now() + m_limits.writeIdle);
        if (n <= 0)
            return sent ? static_cast<ssize_t>(sent) : -1;
        sent += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(sent);
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage addr {};
    socklen_t len = sizeof addr;
    if (getpeername(m_transport.fd(), reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        addressOf(addr, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage addr {};
    socklen_t len = sizeof addr;
    if (getsockname(m_transport.fd(), reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        addressOf(addr, ip, port);
}

int ConnectionStream::socket() const
{
    return m_transport.fd();
}
