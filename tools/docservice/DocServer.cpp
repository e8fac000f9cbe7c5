/*
 * Exposes the document store over HTTP or HTTPS: sign-in, generic queries, file downloads, a
 * public document page and print counting. bind() loads the certificate, builds the guarded
 * server, installs the routes and takes the port; serve() then runs it until stop(). Each request
 * first passes the pre-routing handler, which checks its size, encoding and company token, and
 * then its route, which may also ask for a signed-in session. The handlers turn the store's
 * outcomes into status codes and JSON errors. A start time kept per thread links the first handler
 * to the request log.
 */
#include "DocServer.h"

#include "DecimalText.h"
#include "GuardedServer.h"
#include "JsonWriter.h"
#include "LogText.h"
#include "QueryText.h"
#include "Secrets.h"
#include "StoragePath.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <httplib.h>
#include <memory>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

// Set by the pre-routing handler and taken by logRequest, which relies on both running on the same
// thread for one request. It is empty for a request that never reached that handler.
thread_local std::optional<Clock::time_point> t_requestStart;

void answerError(httplib::Response& res, int status, std::string_view message)
{
    res.status = status;
    res.set_content(errorJson(message), "application/json");
}

// Matches an authorization scheme without regard to case and requires a space after it: "bearer
// abc" leaves "abc", while "Bearer" alone or "Bearerabc" fails. The rest is a view into header, so
// the header text must outlive it, and it is set only on a match.
bool startsWithWord(std::string_view header, std::string_view word, std::string_view& rest)
{
    if (header.size() <= word.size() || header[word.size()] != ' ')
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(header[i]))
            != std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    }
    rest = header.substr(word.size() + 1);
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    return true;
}

void logRequest(const httplib::Request& req, int status)
{
    std::string ms = "-";
    if (t_requestStart) {
        const auto elapsed
            = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *t_requestStart);
        ms = std::to_string(elapsed.count());
        // Cleared so that a later request on this worker thread, refused before routing, logs "-"
        // instead of a time counted from this one.
        t_requestStart.reset();
    }
    std::string line = req.method + " " + req.path;
    const QueryItems items = parseQueryText(queryOfTarget(req.target));
    if (!items.empty())
        line += "?" + queryKeys(items);
    // The whole line goes through logSafe, since the method and path are text the client chose.
    std::fprintf(stderr, "%s %d %sms\n", logSafe(line).c_str(), status, ms.c_str());
}

// Hands a stored file to the client in pieces as it reads them, so a download holds one piece.
bool streamFile(httplib::Response& res, const std::filesystem::path& path, const std::string& contentType)
{
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::shared_ptr<std::FILE> file(std::fopen(path.c_str(), "rb"), FileCloser());
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // Checked before a provider is installed, while the caller can still answer with an error
    // status.
    if (!file || ec)
        return false;
    // The provider runs after this function has returned. Its captured pointer keeps the file open
    // until the last copy of the lambda is gone.
    res.set_content_provider(static_cast<size_t>(size), contentType,
        [file](size_t offset, size_t length, httplib::DataSink& sink) {
            char piece[64 * 1024];
            // The library calls again with the next offset until the full length is sent: 150000
            // bytes go out as 65536, 65536 and 18928.
            const size_t want = std::min(length, sizeof piece);
            if (std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0)
                return false;
            const size_t got = std::fread(piece, 1, want, file.get());
            // A read that yields nothing, as when the file has shrunk since its size was taken,
            // returns false and so aborts the transfer.
            return got > 0 && sink.write(piece, got);
        });
    return true;
}

// A generic query's answer, handed out from the one copy that was built.
void sendJson(httplib::Response& res, std::string json)
{
    // Provider callbacks are stored as copyable function objects; sharing the text lets them be
    // copied without duplicating a large answer.
    auto text = std::make_shared<const std::string>(std::move(json));
    res.set_content_provider(text->size(), "application/json; charset=utf-8",
        [text](size_t offset, size_t length, httplib::DataSink& sink) {
            return sink.write(text->data() + offset, std::min(length, text->size() - offset));
        });
}

}

DocServer::DocServer(DocStore& store, Options options)
    : m_store(store)
    , m_options(std::move(options))
{
}

DocServer::~DocServer() = default;

// The port is the one bind() obtained, so the address is meaningful only after bind() has
// succeeded.
std::string DocServer::baseUrl() const
{
    const bool tls = !m_options.tlsCert.empty();
    std::string host = m_options.bindAddress;
    // A colon in the host means an IPv6 address, which a URL must put in brackets to keep it apart
    // from the port.
    if (host.find(':') != std::string::npos)
        host = "[" + host + "]";
    return std::string(tls ? "https" : "http") + "://" + host + ":" + std::to_string(m_boundPort);
}

// Must succeed before serve(). The steps depend on each other: the server's constructor takes the
// loaded TLS context, and the routes must be in place before any connection is served.
bool DocServer::bind(std::string& error)
{
    if (!m_options.tlsCert.empty() && !m_tls.load(m_options.tlsCert, m_options.tlsKey, error))
        return false;
    // writeIdle is not set here and keeps its default of 60 seconds.
    ConnectionStream::Limits limits;
    limits.requestTime = std::chrono::milliseconds(m_options.requestTimeoutMs);
    limits.maxHeadBytes = kMaxHeadBytes;
    limits.maxHeaderLines = kMaxHeaderLines;
    limits.maxBodyBytes = kMaxBodyBytes;
    m_server = std::make_unique<GuardedServer>(limits, m_tls.get(), kMaxWorkers);
    installRoutes();
    // Port 0 asks the system for any free port, and the one it picks is kept for baseUrl(). With a
    // fixed port, a failure is turned into -1 so that one check below handles both cases.
    if (m_options.port == 0) {
        m_boundPort = m_server->bind_to_any_port(m_options.bindAddress);
    } else {
        m_boundPort = m_server->bind_to_port(m_options.bindAddress, m_options.port) ? m_options.port : -1;
    }
    if (m_boundPort <= 0) {
        error = "cannot listen on " + m_options.bindAddress + " port " + std::to_string(m_options.port)
            + " (address in use or not available)";
        return false;
    }
    if (!m_server->useLongestBacklog()) {
        error = "cannot lengthen the listen queue of " + m_options.bindAddress;
        return false;
    }
    return true;
}

// Blocks the calling thread until the server stops. It uses m_server directly, so bind() must have
// created it.
bool DocServer::serve()
{
    return m_server->listen_after_bind();
}

// Before bind() there is no server, and the call does nothing.
void DocServer::stop()
{
    if (m_server)
        m_server->stop();
}

namespace {

// "/documento/DIGITS", a final slash allowed: the public route and nothing else.
bool isDocumentPage(const std::string& path)
{
    constexpr std::string_view prefix = "/documento/";
    if (path.rfind(prefix, 0) != 0)
        return false;
    // "/documento/42/" leaves "42". For "/documento//" the slash is dropped and nothing remains,
    // which is refused below.
    std::string_view rest = std::string_view(path).substr(prefix.size());
    if (!rest.empty() && rest.back() == '/')
        rest.remove_suffix(1);
    // Must accept the same paths as the public route's pattern in installRoutes, because this test
    // decides which requests skip the company token. Eighteen digits always fit a 64-bit integer,
    // whose limit has nineteen.
    return !rest.empty() && rest.size() <= 18
        && std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Works in a single pass over the input, so an ampersand it writes itself is never escaped again.
// Both kinds of quote are covered too, which makes the result usable inside attribute values.
std::string htmlEscaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The description and date come from the store as plain text and are escaped here; the numbers
// need no escaping. The last paragraph depends only on whether the document has any control
// records.
std::string documentPageHtml(int64_t docId, const DocStore::DocumentPage& page)
{
    const std::string description = htmlEscaped(page.description);
    return "<!DOCTYPE html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width\"><title>"
        + description + "</title></head>\n<body><h1>" + description + "</h1>\n<p>Documento "
        + std::to_string(docId) + ", data " + htmlEscaped(page.date) + "</p>\n<p>"
        + (page.controlRecords > 0
                ? "Registros de controle: " + std::to_string(page.controlRecords) + " (vigente)"
                : std::string("Sem registros de controle (não vigente)"))
        + "</p>\n</body></html>\n";
}

}

// Called once by bind() on a fresh server. The lambdas capture this, so the DocServer must outlive
// the serving of requests.
void DocServer::installRoutes()
{
    GuardedServer& server = *m_server;
    server.setRequestLog(&logRequest);

    // Every request needs the company token.
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // Taken before the first check, so refused requests are timed as well.
        t_requestStart = Clock::now();
        // The length is checked before anything decodes or parses the target.
        if (req.target.size() > kMaxTargetBytes) {
            answerError(res, 414, "request address too long");
            return httplib::Server::HandlerResponse::Handled;
        }
        // A decoder would turn the bounded body into an unbounded one.
        if (req.has_header("Content-Encoding") && req.get_header_value("Content-Encoding") != "identity") {
            answerError(res, 415, "bodies are taken without a content encoding");
            return httplib::Server::HandlerResponse::Handled;
        }
        // The document's page is what a phone opens from a printed sheet's QR code: public, and
        // it shows no more than the sheet already carries.
        if (req.method == "GET" && isDocumentPage(req.path))
            return httplib::Server::HandlerResponse::Unhandled;
        // The header value arrives percent-encoded, so it is decoded before the comparison. An
        // empty token is refused outright and therefore cannot match an empty configured one.
        const std::string token = percentDecode(req.get_header_value("companytoken"));
        if (token.empty() || !Secrets::equalConstantTime(token, m_options.companyToken)) {
            answerError(res, 401, "company token refused");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // The other routes need a bearer token of a sign-in to this company.
    auto session
        = [this](const httplib::Request& req, httplib::Response& res) -> std::optional<DocStore::Session> {
        // The token is a view into this string, so the header needs a local that lives through the
        // check.
        const std::string header = req.get_header_value("Authorization");
        std::string_view token;
        if (startsWithWord(header, "Bearer", token)) {
            // A valid token is not enough: it must also belong to the company this server is set
            // up for.
            if (auto s = m_store.checkToken(token); s && s->company == m_options.companyId)
                return s;
        }
        // The refusal is already written when nothing is returned, so callers just return.
        answerError(res, 401, "sign-in required");
        return std::nullopt;
    };

    // Takes the credentials from a Basic header, asks the limiter, checks the password and only
    // then issues a token. Missing or malformed credentials get the same 401 text as a wrong
    // password, so the answer does not tell them apart.
    server.Post(R"(/ged/login/?)", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string header = req.get_header_value("Authorization");
        std::string_view encoded;
        std::string credentials;
        if (!startsWithWord(header, "Basic", encoded) || !Secrets::decodeBase64Strict(encoded, credentials)
            || credentials.find(':') == std::string::npos) {
            answerError(res, 401, "user name or password refused");
            return;
        }
        // The first colon separates the two parts, because a password may contain colons itself:
        // "user:a:b" gives the password "a:b".
        const size_t colon = credentials.find(':');
        const std::string_view email = std::string_view(credentials).substr(0, colon);
        const auto started = SignInLimiter::Clock::now();
        // The limiter is asked before the store, so a blocked client costs no password check. A
        // positive result is the number of seconds to wait and goes out as Retry-After.
        if (const int64_t wait = m_signIns.begin(email, req.remote_addr, started); wait > 0) {
            res.set_header("Retry-After", std::to_string(wait));
            answerError(res, 429, "too many failed sign-ins; try again later");
            return;
        }
        const auto user
            = m_store.signIn(email, std::string_view(credentials).substr(colon + 1), m_options.companyId);
        if (!user) {
            answerError(res, 401, "user name or password refused");
            return;
        }
        // Reached only with an accepted password. It passes the same address, peer and start time
        // as begin(), so both calls describe one attempt.
        m_signIns.succeeded(email, req.remote_addr, started);
        const std::string token
            = m_store.issueToken(user->id, m_options.companyId, m_options.tokenTtlSeconds);
        if (token.empty()) {
            answerError(res, 500, "cannot issue a token");
            return;
        }
        // The writer appends straight into json through the sink, so the string is complete only
        // after both EndObject calls.
        std::string json;
        StringSink sink(json);
        JsonWriter writer(sink);
        writer.StartObject();
        writer.Key("token");
        writeText(writer, token);
        writer.Key("user");
        writer.StartObject();
        writer.Key("id");
        writer.Int64(user->id);
        writer.Key("name");
        writeText(writer, user->name);
        writer.Key("email");
        writeText(writer, user->email);
        writer.Key("avatar_url");
        writeText(writer, user->avatarUrl);
        writer.Key("adm");
        writer.Bool(user->adm);
        writer.EndObject();
        writer.EndObject();
        res.status = 200;
        res.set_content(json, "application/json");
    });

    server.Get(R"(/ged/generico/?)", [this, session](const httplib::Request& req, httplib::Response& res) {
        if (!session(req, res))
            return;
        const QueryItems items = parseQueryText(queryOfTarget(req.target));
        bool hasEntity = false;
        bool hasFields = false;
        const std::string entity = queryValue(items, "entity", &hasEntity);
        std::string fields = queryValue(items, "fields", &hasFields);
        // An entity made only of blanks counts as missing. Blank or absent fields are no error and
        // become "*", meaning all columns.
        if (!hasEntity || entity.find_first_not_of(" \t\r\n") == std::string::npos) {
            answerError(res, 400, "the query names no entity");
            return;
        }
        if (!hasFields || fields.find_first_not_of(" \t\r\n") == std::string::npos)
            fields = "*";
        std::string json;
        std::string error;
        // Refused is the client's fault and gives 400, Failed gives 500, and Busy gives 503 with a
        // one-second Retry-After because the same query may work shortly.
        switch (m_store.runGenericQuery(entity, fields, queryValue(items, "where"), json, error)) {
        case DocStore::QueryOutcome::Rows:
            res.status = 200;
            sendJson(res, std::move(json));
            break;
        case DocStore::QueryOutcome::Refused:
            answerError(res, 400, "query refused: " + error);
            break;
        case DocStore::QueryOutcome::Failed:
            answerError(res, 500, "query failed: " + error);
            break;
        case DocStore::QueryOutcome::Busy:
            res.set_header("Retry-After", "1");
            answerError(res, 503, "query failed: " + error);
            break;
        }
    });

    server.Get(
        R"(/fileserver/download/?)", [this, session](const httplib::Request& req, httplib::Response& res) {
            if (!session(req, res))
                return;
            const QueryItems items = parseQueryText(queryOfTarget(req.target));
            // The requested name is never opened directly; only a path that resolveStoredFile
            // returns for the storage root is used, and no result becomes a 404.
            const auto path = resolveStoredFile(m_store.storageRoot(), queryValue(items, "nomearquivo"));
            if (!path) {
                answerError(res, 404, "no such stored file");
                return;
            }
            // Just these two spellings are sent as PDF; any other ending goes out as plain bytes.
            const bool pdf = path->extension() == ".pdf" || path->extension() == ".PDF";
            if (!streamFile(res, *path, pdf ? "application/pdf" : "application/octet-stream")) {
                answerError(res, 500, "cannot read the stored file");
                return;
            }
            res.status = 200;
        });

    // Needs neither company token nor session, since the pre-routing handler lets these paths
    // through. The company always comes from the server's options, not from the request.
    server.Get(R"(/documento/(\d{1,18})/?)", [this](const httplib::Request& req, httplib::Response& res) {
        const auto docId = parseDecimal(req.matches[1].str());
        DocStore::DocumentPage page;
        std::string error;
        // The id is dereferenced only when it parsed; otherwise the store is not asked and the
        // answer is 404.
        switch (docId ? m_store.documentPage(*docId, m_options.companyId, page, error)
                      : DocStore::PageOutcome::NotFound) {
        case DocStore::PageOutcome::Found:
            res.status = 200;
            res.set_content(documentPageHtml(*docId, page), "text/html; charset=utf-8");
            break;
        case DocStore::PageOutcome::NotFound:
            answerError(res, 404, "no such document");
            break;
        case DocStore::PageOutcome::Failed:
            answerError(res, 500, "cannot read the document: " + error);
            break;
        }
    });

    server.Post(R"(/ged/adicionaimpressaodocumento/?)",
        [this, session](const httplib::Request& req, httplib::Response& res) {
            // Unlike the other routes, this one keeps the session, because addPrint needs to know
            // whose control record is being counted.
            const auto s = session(req, res);
            if (!s)
                return;
            const QueryItems items = parseQueryText(queryOfTarget(req.target));
            // The whole value must be a number: "12a", "+12" and an empty or missing id all end in
            // the 400 below.
            const auto id = parseDecimal(queryValue(items, "id"));
            if (!id) {
                answerError(res, 400, "the id is not a whole number");
                return;
            }
            int64_t count = 0;
            std::string error;
            // On Counted, count holds the figure reported to the client; the other outcomes answer
            // with an error and ignore it.
            switch (m_store.addPrint(*id, *s, count, error)) {
            case DocStore::PrintOutcome::Counted:
                res.status = 200;
                res.set_header("ID", std::to_string(*id));
                // Joined by hand without escaping, which is enough because only integers are
                // inserted.
                res.set_content("{\"id_doc_ctrl_usr\":" + std::to_string(*id)
                        + ",\"qtde_impressao\":" + std::to_string(count) + "}",
                    "application/json");
                break;
            case DocStore::PrintOutcome::NotFound:
                answerError(res, 404, "no such control record for this user");
                break;
            case DocStore::PrintOutcome::Failed:
                answerError(res, 500, "cannot count the print: " + error);
                break;
            }
        });
}
