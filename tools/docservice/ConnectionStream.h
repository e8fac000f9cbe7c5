#pragma once

#include "Transport.h"

#include <chrono>
#include <httplib.h>
#include <string>
#include <string_view>

// The stream the HTTP parser reads one request from. The request (line, headers and body) must
// arrive whole before its deadline, its head stays within a size and a number of lines, and its
// body within a size as sent, chunk framing included. A request that breaks a bound is answered
// here (408, 431 or 413) and the parser's reads fail; what it writes afterwards is dropped.
class ConnectionStream : public httplib::Stream {
public:
    struct Limits {
        std::chrono::milliseconds requestTime { 10000 };
        std::chrono::milliseconds writeIdle { 60000 };
        size_t maxHeadBytes = 32 * 1024;
        size_t maxHeaderLines = 100;
        size_t maxBodyBytes = 64 * 1024;
    };

    ConnectionStream(Transport& transport, const Limits& limits, Transport::Clock::time_point start);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    int socket() const override;

    // The status this stream answered itself, 0 when it answered nothing.
    int refusal() const { return m_refusal; }

private:
    bool fill();
    // Follows the bytes handed to the parser; false when they break a bound.
    bool account(const char* data, size_t size);
    void refuse(int status, std::string_view reason, std::string_view message);

    Transport& m_transport;
    Limits m_limits;
    Transport::Clock::time_point m_deadline;
    char m_buffer[4096];
    size_t m_begin = 0;
    size_t m_end = 0;
    bool m_headDone = false;
    size_t m_headBytes = 0;
    size_t m_headLines = 0;
    size_t m_lineBytes = 0;
    char m_previous = 0;
    size_t m_bodyBytes = 0;
    int m_refusal = 0;
};
