#include "RestClient.h"

#include "CancelToken.h"
#include "CodePage.h"
#include "CurlLib.h"
#include "UrlEncoding.h"

#include <QFileDevice>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class HeaderList {
public:
    explicit HeaderList(const CurlApi& api)
        : m_api(api)
    {
    }
    ~HeaderList() { m_api.slistFreeAll(m_list); }
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;

    void append(const QByteArray& line) { m_list = m_api.slistAppend(m_list, line.constData()); }
    curl_slist* get() const { return m_list; }

private:
    const CurlApi& m_api;
    curl_slist* m_list = nullptr;
};

// The most reserved at once for an answer held in memory, as its Content-Length announces it.
constexpr curl_off_t kMaxReservedBody = curl_off_t(256) << 20;

// Where the body of one answer goes: memory, or the request's sink once the answer is a 200.
struct BodyState {
    const CurlApi* api;
    CURL* curl;
    QIODevice* sink;
    QByteArray memory;
    bool sinkFailed = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<BodyState*>(user);
    const qint64 length = qint64(size * count);
    if (state->sink) {
        long status = 0;
        state->api->easyGetinfo(state->curl, CURLINFO_RESPONSE_CODE, &status);
        if (status == 200) {
            if (state->sink->write(data, length) != length) {
                state->sinkFailed = true;
                return 0; // ends the transfer
            }
            return size * count;
        }
    }
    if (state->memory.isEmpty()) {
        // The announced size is taken at once, not reached by doubling and copying; what a peer
        // announces and never sends costs address space only.
        curl_off_t announced = 0;
        state->api->easyGetinfo(state->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        if (announced > length && announced <= kMaxReservedBody) {
            try {
                state->memory.reserve(qsizetype(announced));
            } catch (const std::bad_alloc&) {
                // Then it grows as it comes.
            }
        }
    }
    state->memory.append(data, qsizetype(length));
    return size * count;
}

// The final answer's headers, in the order they came, trailers last; a 1xx answer's are not among
// them. libcurl follows no redirect here, so the transfer is one request: these are its answer's.
HttpHeaders answerHeaders(const CurlApi& api, CURL* curl)
{
    HttpHeaders headers;
    constexpr unsigned int kOrigin = CURLH_HEADER | CURLH_TRAILER;
    for (curl_header* header = nullptr; (header = api.easyNextheader(curl, kOrigin, -1, header));)
        headers.append({ QByteArray(header->name), QByteArray(header->value) });
    return headers;
}

using WatchClock = std::chrono::steady_clock;

// Watches one hop of a request against its limits and reports the answer's progress. libcurl
// has one limit for resolving and connecting together and none for a wait, so the phases are
// followed here: resolving the name, connecting (TLS included), sending the request, then
// receiving, where each wait is counted from the last answer byte. libcurl calls in at every
// move and about once a second while nothing moves.
struct TransferWatch {
    enum class Phase { Resolving, Connecting, Sending, Receiving };

    const CurlApi* api;
    CURL* curl;
    const TransferProgress* report; // may hold no function
    std::chrono::milliseconds waitLimit; // resolving, connecting, each wait for answer data
    std::chrono::milliseconds sendLimit; // sending the whole request
    WatchClock::time_point start = WatchClock::now();
    Phase phase = Phase::Resolving;
    WatchClock::time_point since = start; // the phase's start; receiving: the last byte
    curl_off_t received = 0; // answer bytes so far, head and body
    curl_off_t reported = -1;
    bool timedOut = false; // the limit of the phase ran out
    TCancelToken* cancel = nullptr; // the caller may end the wait

    WatchClock::time_point at(CURLINFO info) const
    {
        curl_off_t us = 0;
        api->easyGetinfo(curl, info, &us);
        return us > 0 ? start + std::chrono::microseconds(us) : WatchClock::time_point();
    }

    void advance(WatchClock::time_point now, curl_off_t ultotal, curl_off_t ulnow, curl_off_t dlnow)
    {
        long headBytes = 0;
        api->easyGetinfo(curl, CURLINFO_HEADER_SIZE, &headBytes);
        const curl_off_t answered = dlnow + headBytes;
        // Bytes moving say the connection stands, whatever the times say (a connection reused).
        const bool moving = ulnow > 0 || answered > 0;
        if (phase == Phase::Resolving) {
            const auto resolved = at(CURLINFO_NAMELOOKUP_TIME_T);
            if (resolved != WatchClock::time_point() || moving)
                enter(Phase::Connecting, resolved != WatchClock::time_point() ? resolved : now);
        }
        if (phase == Phase::Connecting) {
            const auto connected = at(CURLINFO_PRETRANSFER_TIME_T);
            if (connected != WatchClock::time_point() || moving)
                enter(Phase::Sending, connected != WatchClock::time_point() ? connected : now);
        }
        // An answer that comes before the request is all out ends the sending as well.
        if (phase == Phase::Sending && (ulnow >= ultotal || answered > 0))
            enter(Phase::Receiving, ultotal > 0 ? now : since);
        if (phase == Phase::Receiving && answered != received) {
            received = answered;
            since = now;
        }
    }

    void enter(Phase next, WatchClock::time_point when)
    {
        phase = next;
        since = when;
    }

    bool expired(WatchClock::time_point now) const
    {
        return now - since > (phase == Phase::Sending ? sendLimit : waitLimit);
    }

    // Nothing reached the service while it was still being found or connected.
    bool sentNothing() const { return phase == Phase::Resolving || phase == Phase::Connecting; }
};

// A report that throws ends the transfer: an exception must not cross libcurl.
int onTransferInfo(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
{
    auto* watch = static_cast<TransferWatch*>(user);
    if (watch->cancel && watch->cancel->cancelled())
        return 1;
    const auto now = WatchClock::now();
    watch->advance(now, ultotal, ulnow, dlnow);
    if (watch->expired(now)) {
        watch->timedOut = true;
        return 1;
    }
    if (*watch->report && dlnow != watch->reported) {
        watch->reported = dlnow;
        try {
            (*watch->report)(qint64(dlnow), qint64(dltotal));
        } catch (...) {
            return 1;
        }
    }
    return 0;
}

QString timeOutReason(TransferWatch::Phase phase)
{
    switch (phase) {
    case TransferWatch::Phase::Resolving:
        return QStringLiteral("timed out resolving the host name");
    case TransferWatch::Phase::Connecting:
        return QStringLiteral("timed out connecting");
    case TransferWatch::Phase::Sending:
        return QStringLiteral("timed out sending the request");
    case TransferWatch::Phase::Receiving:
        break;
    }
    return QStringLiteral("timed out waiting for the answer");
}

// The request's sockets are known to its cancel token, which shuts them down to wake a wait.
curl_socket_t onOpenSocket(void* user, curlsocktype, curl_sockaddr* address)
{
    const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd >= 0)
        static_cast<TCancelToken*>(user)->addSocket(fd);
    return fd >= 0 ? fd : CURL_SOCKET_BAD;
}

int onCloseSocket(void* user, curl_socket_t fd)
{
    static_cast<TCancelToken*>(user)->removeSocket(fd);
    return ::close(fd);
}

bool isRedirect(long status)
{
    return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QByteArray headerValue(const HttpHeaders& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool isCredential(const QByteArray& headerName)
{
    return headerName.compare("Authorization", Qt::CaseInsensitive) == 0
        || headerName.compare("companytoken", Qt::CaseInsensitive) == 0;
}

bool isTlsFailure(CURLcode code)
{
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
        return true;
    default:
        return false;
    }
}

// Why a transfer failed, in the words an administrator looks for. libcurl's detail is used only
// for TLS, where it names the certificate problem; elsewhere it may quote the address.
QString failureReason(const CurlApi& api, CURL* curl, CURLcode code, const char* detail)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("timed out");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("host name not resolved");
    case CURLE_COULDNT_CONNECT: {
        long osError = 0;
        api.easyGetinfo(curl, CURLINFO_OS_ERRNO, &osError);
        if (osError == ECONNREFUSED)
            return QStringLiteral("connection refused");
        if (osError != 0)
            return QStringLiteral("cannot connect: %1")
                .arg(QString::fromLocal8Bit(std::strerror(int(osError))));
        return QStringLiteral("cannot connect");
    }
    case CURLE_GOT_NOTHING:
        return QStringLiteral("connection closed without an answer");
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("stopped by the program");
    default:
        break;
    }
    const QString text = QString::fromUtf8(api.easyStrerror(code));
    if (isTlsFailure(code)) {
        const QString more = QString::fromUtf8(detail).trimmed();
        return QStringLiteral("TLS: %1").arg(more.isEmpty() ? text : more);
    }
    return text;
}

} // namespace

struct RestClient::Handle {
    const CurlApi* api = curlApi();
    CURL* curl = api ? api->easyInit() : nullptr;
    ~Handle()
    {
        if (curl)
            api->easyCleanup(curl);
    }
};

RestClient::RestClient()
    : m_handle(std::make_unique<Handle>())
{
    if (CURL* curl = m_handle->curl) {
        const auto setopt = m_handle->api->easySetopt;
        // An empty cookie file switches the cookie engine on without reading anything.
        setopt(curl, CURLOPT_COOKIEFILE, "");
        setopt(curl, CURLOPT_NOSIGNAL, 1L);
        setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        setopt(curl, CURLOPT_PATH_AS_IS, 1L);
        setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    }
}

RestClient::~RestClient() = default;

bool RestClient::fail(TransportFailure failure, const QString& reason)
{
    m_lastFailure = failure;
    m_lastReason = reason;
    return false;
}

bool RestClient::execute(const RestRequest& request, RestResponse& response)
{
    m_lastFailure = TransportFailure::None;
    m_lastReason.clear();
    CURL* curl = m_handle->curl;
    if (!curl)
        return fail(TransportFailure::NotSent, QStringLiteral("libcurl is not available"));
    const CurlApi& api = *m_handle->api;
    const auto setopt = api.easySetopt;
    const auto getinfo = api.easyGetinfo;

    if (request.cancel && request.cancel->cancelled())
        return fail(TransportFailure::NotSent, QStringLiteral("stopped by the program"));
    QString address = request.address;
    if (!isSpokenAddress(address))
        return fail(TransportFailure::NotSent, QStringLiteral("not an http:// or https:// address"));
    const QString origin = addressOrigin(address);
    QByteArray method = request.method;
    bool hasBody = request.hasBody;

    for (int redirects = 0;; ++redirects) {
        // Credentials and the company token go only to the service's own origin: a redirect
        // elsewhere is followed without them.
        const bool sameOrigin = addressOrigin(address) == origin;
        HeaderList headers(api);
        for (const auto& [name, value] : request.headers) {
            if (!hasBody && name.compare("Content-Type", Qt::CaseInsensitive) == 0)
                continue;
            if (!sameOrigin && isCredential(name))
                continue;
            headers.append(name + ": " + value);
        }
        headers.append("Expect:"); // no "100-continue" round trip

        const QByteArray url = wireAddress(address);
        setopt(curl, CURLOPT_URL, url.constData());
        setopt(curl, CURLOPT_HTTPHEADER, headers.get());
        if (method == "GET" || !hasBody) {
            setopt(curl, CURLOPT_HTTPGET, 1L);
            setopt(curl, CURLOPT_CUSTOMREQUEST, method == "GET" ? nullptr : method.constData());
        } else {
            setopt(curl, CURLOPT_POST, 1L);
            setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
            setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
            setopt(curl, CURLOPT_CUSTOMREQUEST, method == "POST" ? nullptr : method.constData());
        }
        // The watch below keeps the limits; libcurl's own (resolving and connecting together,
        // 300 s unless set) must not cut in before it.
        setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 2 * request.timeoutMs + 5000);

        if (request.bodySink) {
            // A redirect or a retry starts the file afresh.
            request.bodySink->seek(0);
            if (auto* file = qobject_cast<QFileDevice*>(request.bodySink))
                file->resize(0);
        }
        BodyState body { &api, curl, request.bodySink, {} };
        setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
        setopt(curl, CURLOPT_WRITEDATA, &body);
        char detail[CURL_ERROR_SIZE] = {};
        setopt(curl, CURLOPT_ERRORBUFFER, detail);
        TransferWatch watch { &api, curl, &request.progress, std::chrono::milliseconds(request.timeoutMs),
            std::chrono::milliseconds(request.sendTimeoutMs) };
        setopt(curl, CURLOPT_NOPROGRESS, 0L);
        setopt(curl, CURLOPT_XFERINFOFUNCTION, onTransferInfo);
        setopt(curl, CURLOPT_XFERINFODATA, &watch);
        watch.cancel = request.cancel;
        if (request.cancel) {
            // Not kept for a later request: its sockets must close while the token still hears of it.
            setopt(curl, CURLOPT_FORBID_REUSE, 1L);
            setopt(curl, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
            setopt(curl, CURLOPT_OPENSOCKETDATA, request.cancel);
            setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, onCloseSocket);
            setopt(curl, CURLOPT_CLOSESOCKETDATA, request.cancel);
        }

        const CURLcode code = api.easyPerform(curl);
        setopt(curl, CURLOPT_HTTPHEADER, nullptr);
        setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
        if (code != CURLE_OK && watch.timedOut)
            return fail(watch.sentNothing() ? TransportFailure::NotSent : TransportFailure::NoAnswer,
                timeOutReason(watch.phase));
        if (code != CURLE_OK && body.sinkFailed)
            return fail(TransportFailure::NoAnswer,
                QStringLiteral("the answer could not be stored: %1").arg(request.bodySink->errorString()));
        if (code != CURLE_OK) {
            // Not a byte of the request written: the service cannot have acted on it.
            long sentBytes = 0;
            getinfo(curl, CURLINFO_REQUEST_SIZE, &sentBytes);
            const bool stopped = request.cancel && request.cancel->cancelled();
            return fail(sentBytes > 0 ? TransportFailure::NoAnswer : TransportFailure::NotSent,
                stopped ? QStringLiteral("stopped by the program") : failureReason(api, curl, code, detail));
        }

        long status = 0;
        getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        HttpHeaders answered = answerHeaders(api, curl);
        const QByteArray location = headerValue(answered, "Location");
        if (isRedirect(status) && !location.isEmpty()) {
            // Every hop was answered, but not finally: counted with the unanswered.
            if (redirects == kMaxRedirects)
                return fail(
                    TransportFailure::NoAnswer, QStringLiteral("more than %1 redirects").arg(kMaxRedirects));
            char* next = nullptr;
            getinfo(curl, CURLINFO_REDIRECT_URL, &next);
            if (!next)
                return fail(TransportFailure::NoAnswer, QStringLiteral("a redirect to an unusable address"));
            address = QString::fromUtf8(next);
            const bool toGet = (method == "POST" && (status == 301 || status == 302 || status == 303))
                || ((method == "PUT" || method == "DELETE") && status == 303);
            if (toGet) {
                method = "GET";
                hasBody = false;
            }
            continue;
        }

        response.status = int(status);
        response.headers = std::move(answered);
        response.body = std::move(body.memory);
        return true;
    }
}

QByteArray RestResponse::header(const QByteArray& name) const
{
    return headerValue(headers, name);
}

namespace {

// The charset Content-Type names, empty when it names none.
QByteArray contentCharset(const RestResponse& response)
{
    QByteArray charset;
    for (const QByteArray& part : response.header("Content-Type").split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset=")) {
            charset = p.mid(8).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    return charset;
}

} // namespace

QString RestResponse::text() const
{
    bool known = true;
    const QString decoded = decodeCharset(body, contentCharset(*this), &known);
    return known ? decoded : QString::fromUtf8(body);
}

bool RestResponse::textIsBody() const
{
    const QByteArray charset = contentCharset(*this).trimmed().toUpper();
    if (!charset.isEmpty() && charset != "UTF-8" && charset != "UTF8")
        return false;
    // Decoding drops a leading byte-order mark and mends bytes that are not UTF-8.
    return !body.startsWith("\xEF\xBB\xBF") && QByteArrayView(body).isValidUtf8();
}
