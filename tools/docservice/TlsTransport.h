#pragma once

#include "Transport.h"

#include <openssl/types.h>
#include <string>

// The server's TLS certificate and key.
class TlsContext {
public:
    TlsContext() = default;
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    bool load(const std::string& certFile, const std::string& keyFile, std::string& error);
    SSL_CTX* get() const { return m_ctx; }

private:
    SSL_CTX* m_ctx = nullptr;
};

// A connection spoken over TLS; the handshake counts against the request's deadline.
class TlsTransport : public Transport {
public:
    TlsTransport(int fd, SSL_CTX* ctx);
    ~TlsTransport() override;

    bool open(Clock::time_point deadline) override;
    ssize_t receive(char* buffer, size_t size, Clock::time_point deadline) override;
    ssize_t send(const char* data, size_t size, Clock::time_point deadline) override;
    void close() override;

private:
    // Waits for what OpenSSL asks for after a call that returned rc; false when it failed.
    bool waitAfter(int rc, Clock::time_point deadline);

    SSL* m_ssl = nullptr;
};
