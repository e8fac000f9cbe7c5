#pragma once

#include "DocStore.h"
#include "SignInLimiter.h"
#include "TlsTransport.h"

#include <cstdint>
#include <memory>
#include <string>

class GuardedServer;

// The HTTP side: routes, the company token and bearer checks, the sign-in limit and the request
// log on stderr.
class DocServer {
public:
    struct Options {
        std::string bindAddress = "127.0.0.1";
        int port = 9006;
        std::string companyToken;
        int64_t companyId = 1;
        int64_t tokenTtlSeconds = 8 * 3600;
        std::string tlsCert;
        std::string tlsKey;
        // How long a request (line, headers and body) may take to arrive.
        int64_t requestTimeoutMs = 10000;
    };

    DocServer(DocStore& store, Options options);
    ~DocServer();
    DocServer(const DocServer&) = delete;
    DocServer& operator=(const DocServer&) = delete;

    // Binds the address; on success the port is known (also for port 0).
    bool bind(std::string& error);
    int boundPort() const { return m_boundPort; }
    std::string baseUrl() const;
    // Serves until stop() is called from another thread.
    bool serve();
    void stop();

    static constexpr size_t kMaxBodyBytes = 64 * 1024;
    static constexpr size_t kMaxTargetBytes = 8192;
    static constexpr size_t kMaxHeadBytes = 32 * 1024;
    static constexpr size_t kMaxHeaderLines = 100;
    static constexpr size_t kMaxWorkers = 256;
    static constexpr size_t kMaxFailedSignIns = 10; // per user and per address, each minute

private:
    void installRoutes();

    DocStore& m_store;
    Options m_options;
    TlsContext m_tls;
    SignInLimiter m_signIns { kMaxFailedSignIns };
    std::unique_ptr<GuardedServer> m_server;
    int m_boundPort = 0;
};
