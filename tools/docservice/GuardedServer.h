#pragma once

#include "ConnectionStream.h"

#include <functional>
#include <httplib.h>
#include <openssl/types.h>

// httplib's parser and routing over connections read by ConnectionStream: one request per
// connection under a deadline and size bounds, workers that grow with the load, and the
// system's longest listen queue. With a TLS context every connection speaks TLS.
class GuardedServer : public httplib::Server {
public:
    // Gets every answered request, also those refused before they were read whole (then with
    // method and path "-"), with the status the client got.
    using RequestLog = std::function<void(const httplib::Request&, int status)>;

    GuardedServer(const ConnectionStream::Limits& limits, SSL_CTX* tls, size_t maxWorkers);

    void setRequestLog(RequestLog log);
    // After binding: lets the kernel queue as many connections as the system allows.
    bool useLongestBacklog();
    static int systemMaxBacklog();

private:
    bool process_and_close_socket(int sock) override;

    ConnectionStream::Limits m_limits;
    SSL_CTX* m_tls;
    RequestLog m_log;
};
