#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;
class TCancelToken;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// Bytes of the answer body received so far and its announced size (0 when unknown).
using TransferProgress = std::function<void(qint64 received, qint64 total)>;

// What one request sends: method, normalised address, headers exactly as they go out, body.
struct RestRequest {
    QByteArray method = "GET";
    QString address;
    HttpHeaders headers;
    QByteArray body; // empty when the body went to the request's bodySink
    bool hasBody = false;
    long timeoutMs = 30000; // resolving, connecting, and every wait for answer data (no byte arriving)
    long sendTimeoutMs = 60000; // sending the whole request, body included
    TransferProgress progress; // optional; told each time more of the answer body arrives
    // Optional: the body of a status-200 answer is written here as it arrives instead of being
    // kept in the response (a large file is never held in memory). A write that fails ends the
    // request as a transport failure.
    QIODevice* bodySink = nullptr;
    // Optional: a cancel ends the request at once as a transport failure.
    TCancelToken* cancel = nullptr;
};

// Why a request got no answer. Whether anything went out matters to a caller that must not
// repeat a request the service may already have acted on.
enum class TransportFailure {
    None, // an answer came (whatever its status)
    NotSent, // nothing reached the service: bad address, name not resolved, connection refused, TLS
    NoAnswer, // the request went out, at least in part, and no final answer came back
};

// The last completed answer.
struct RestResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray body; // empty when the body went to the request's bodySink

    // First header of that name, looked up without regard to case; empty when absent.
    QByteArray header(const QByteArray& name) const;
    // The body decoded with the charset of Content-Type, UTF-8 when it names none.
    QString text() const;
    // Whether text() holds the body's own UTF-8 unchanged, so that the body may be read for it.
    bool textIsBody() const;
};

// Sends requests over one libcurl handle; cookies set during a request live as long as the client.
class RestClient {
public:
    RestClient();
    ~RestClient();
    RestClient(const RestClient&) = delete;
    RestClient& operator=(const RestClient&) = delete;

    static constexpr int kMaxRedirects = 5;

    // Sends the request and follows redirects. False on a transport failure, a sixth redirect
    // or an address the transport cannot take; otherwise the answer, whatever its status.
    bool execute(const RestRequest& request, RestResponse& response);
    // Of the last execute.
    TransportFailure lastFailure() const { return m_lastFailure; }
    // Of the last execute that failed, in words for a log line: "timed out connecting",
    // "connection refused", "TLS: ..." and the like. Never holds the address, a header or the body.
    QString lastFailureReason() const { return m_lastReason; }

private:
    bool fail(TransportFailure failure, const QString& reason);

    struct Handle;
    std::unique_ptr<Handle> m_handle;
    TransportFailure m_lastFailure = TransportFailure::None;
    QString m_lastReason;
};
