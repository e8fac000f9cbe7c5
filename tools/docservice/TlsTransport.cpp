/*
 * Speaks the server side of TLS with OpenSSL over the non-blocking socket that Transport owns.
 * TlsContext loads the certificate and key, and each TlsTransport creates its SSL object from such
 * a context. The handshake, reads and writes share one pattern: try the OpenSSL call, let
 * waitAfter poll for what it asks, and repeat until it succeeds, fails or runs out of time.
 */
#include "TlsTransport.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>

TlsContext::~TlsContext()
{
    SSL_CTX_free(m_ctx);
}

bool TlsContext::load(const std::string& certFile, const std::string& keyFile, std::string& error)
{
    SSL_CTX_free(m_ctx);
    m_ctx = SSL_CTX_new(TLS_server_method());
    if (m_ctx) {
        SSL_CTX_set_min_proto_version(m_ctx, TLS1_2_VERSION);
        SSL_CTX_set_options(m_ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
        // The chain file holds the server's own certificate first, then the intermediate ones. The
        // last check confirms that the key belongs to the certificate.
        if (SSL_CTX_use_certificate_chain_file(m_ctx, certFile.c_str()) == 1
            && SSL_CTX_use_PrivateKey_file(m_ctx, keyFile.c_str(), SSL_FILETYPE_PEM) == 1
            && SSL_CTX_check_private_key(m_ctx) == 1)
            return true;
    }
    // OpenSSL's error queue belongs to the thread, and leftovers would distort a later
    // SSL_get_error on it.
    ERR_clear_error();
    error = "cannot load the TLS certificate " + certFile + " or its key " + keyFile;
    SSL_CTX_free(m_ctx);
    m_ctx = nullptr;
    return false;
}

TlsTransport::TlsTransport(int fd, SSL_CTX* ctx)
    : Transport(fd)
    , m_ssl(SSL_new(ctx))
{
    // SSL_set_fd does not hand over ownership: SSL_free leaves the descriptor open for the base
    // destructor to close.
    if (m_ssl)
        SSL_set_fd(m_ssl, fd);
}

TlsTransport::~TlsTransport()
{
    SSL_free(m_ssl);
}

bool TlsTransport::waitAfter(int rc, Clock::time_point deadline)
{
    // The direction comes from OpenSSL, not from the caller's operation: a read can need the
    // socket writable, and a write can need it readable.
    switch (SSL_get_error(m_ssl, rc)) {
    case SSL_ERROR_WANT_READ:
        return waitFor(POLLIN, deadline);
    case SSL_ERROR_WANT_WRITE:
        return waitFor(POLLOUT, deadline);
    default:
        ERR_clear_error();
        return false;
    }
}

bool TlsTransport::open(Clock::time_point deadline)
{
    if (!m_ssl)
        return false;
    for (;;) {
        const int rc = SSL_accept(m_ssl);
        if (rc == 1)
            return true;
        if (!waitAfter(rc, deadline))
            return false;
    }
}

ssize_t TlsTransport::receive(char* buffer, size_t size, Clock::time_point deadline)
{
    for (;;) {
        size_t got = 0;
        const int rc = SSL_read_ex(m_ssl, buffer, size, &got);
        if (rc == 1)
            return static_cast<ssize_t>(got);
        // The peer ended the TLS stream properly with a close notice. A connection that breaks off
        // without one ends as -1 instead.
        if (SSL_get_error(m_ssl, rc) == SSL_ERROR_ZERO_RETURN)
            return 0;
        if (!waitAfter(rc, deadline))
            return -1;
    }
}

ssize_t TlsTransport::send(const char* data, size_t size, Clock::time_point deadline)
{
    for (;;) {
        size_t put = 0;
        // After a wait the call is repeated with the same buffer and size, as OpenSSL requires.
        const int rc = SSL_write_ex(m_ssl, data, size, &put);
        if (rc == 1)
            return static_cast<ssize_t>(put);
        if (!waitAfter(rc, deadline))
            return -1;
    }
}

void TlsTransport::close()
{
    // A close notice can be sent only after a finished handshake. One call sends it without
    // waiting for the peer's.
    if (m_ssl && SSL_is_init_finished(m_ssl))
        SSL_shutdown(m_ssl);
    Transport::close();
}
