/*
 * Builds the service's HTTP requests, sends them and judges the answers. The public calls choose
 * an address and a method and go through send, which adds the headers, runs the request and leaves
 * the answer in RESTResponse; the caller then decides which statuses are a success. Answers to
 * calls that are not streams are also kept in FTextAnswer, from which the text, table and JSON
 * readers work afterwards. Address kind, parameters and tokens come from the object's fields, so
 * they have to be set before the call.
 */
#include "ConsumoAPI.h"

#include "CancelToken.h"
#include "IntegerText.h"
#include "JsonTable.h"
#include "JsonValue.h"
#include "Log.h"
#include "PrivateTempFile.h"
#include "UrlEncoding.h"

#include <QDir>
#include <QElapsedTimer>

namespace {

const char* const kUserAgent = "VexloGED.Printer-1.0";
const char* const kUserAgentStream = "VexloGED.Printer";
// In milliseconds: send gives a GET 30 minutes and the other methods 30 seconds.
const long kLongWaitMs = 1800000;
const long kShortWaitMs = 30000;

QString routePattern(tpDados kind)
{
    switch (kind) {
    case tGedLogin:
        return QStringLiteral("/ged/login/%1");
    case tGedGenerico:
        return QStringLiteral("/ged/generico/%1");
    case tGedAdionaImpressaoDocumento:
        return QStringLiteral("/ged/adicionaimpressaodocumento/%1");
    case tgedDownLoad:
        return QStringLiteral("/fileserver/download/%1");
    case tNenhum:
    default:
        return QStringLiteral("/fileServer/dowload/%1");
    }
}

// What a request does, as the log names it.
QString operationName(tpDados kind, const QByteArray& method)
{
    switch (kind) {
    case tGedLogin:
        return QStringLiteral("sign-in");
    case tGedGenerico:
        // This kind serves both reading and writing, so the method decides what the log calls it.
        return method == "GET" ? QStringLiteral("query")
                               : QStringLiteral("generic %1").arg(QString::fromLatin1(method));
    case tGedAdionaImpressaoDocumento:
        return QStringLiteral("print registration");
    case tgedDownLoad:
        return QStringLiteral("download");
    case tNenhum:
    default:
        return QStringLiteral("request");
    }
}

// A header value that would break the request line apart never reaches the wire.
bool isSafeHeaderValue(const QString& value)
{
    return !value.contains(u'\r') && !value.contains(u'\n') && !value.contains(QChar(0));
}

} // namespace

TConsumoAPI::TConsumoAPI()
    : RESTClient(std::make_unique<RestClient>())
    , RESTRequest(std::make_unique<RestRequest>())
    , RESTResponse(std::make_unique<RestResponse>())
{
}

TConsumoAPI::~TConsumoAPI()
{
    RESTClient.reset();
    RESTRequest.reset();
    RESTResponse.reset();
}

QString TConsumoAPI::GetURL() const
{
    return FBaseURL + routePattern(FTipoConsulta).arg(FParams);
}

QString TConsumoAPI::GetPutURL() const
{
    return FBaseURL + QStringLiteral("/cdp/generico/%1&put=PutBloqueadoHostGator/").arg(FParams);
}

// True means an answer below 500, not a success: a 404 returns true, so callers still check the
// status. After false, RESTResponse holds whatever an earlier call left there and must not be read
// as this call's answer.
bool TConsumoAPI::send(const QString& url, const QByteArray& method, const SendOptions& options)
{
    // Both are cleared before anything can return, so a failure here is not read together with the
    // previous call's status.
    FLastTransportFailure = TransportFailure::None;
    FLastStatus = 0;
    const QString operation = operationName(FTipoConsulta, method);
    const QString where = QStringLiteral("%1 %2").arg(QString::fromLatin1(method), loggableAddress(url));
    // A sign-in does not send FTokenAuth, so a bad value left in it does not stop the user from
    // signing in again.
    if (!isSafeHeaderValue(FTokenCompany) || (!options.login && !isSafeHeaderValue(FTokenAuth))) {
        FLastTransportFailure = TransportFailure::NotSent;
        qCWarning(lcService).noquote()
            << operation << "failed:" << where << "not sent: a token holds a line break";
        return false;
    }

    RestRequest& request = *RESTRequest;
    // Starting from an empty request drops the previous call's headers, sink and cancel token;
    // without this the headers would pile up, since they are appended.
    request = RestRequest();
    request.method = method;
    request.address = normalizeAddress(url);
    request.hasBody = options.body.has_value();
    request.body = options.body ? options.body->toUtf8() : QByteArray();
    request.timeoutMs = (method == "GET") ? kLongWaitMs : kShortWaitMs;
    request.progress = options.progress;
    request.bodySink = options.sink;
    // The call this request belongs to may be cancelled from the window that waits for it.
    request.cancel = TCancelToken::current();

    auto add = [&](const QByteArray& name, const QByteArray& value) {
        // An empty value leaves the header out altogether, so without a company token no
        // companytoken header is sent.
        if (!value.isEmpty())
            request.headers.append({ name, value });
    };
    add("User-Agent",
        percentEncodeHeaderValue(QString::fromLatin1(options.stream ? kUserAgentStream : kUserAgent)));
    add("companytoken", percentEncodeHeaderValue(FTokenCompany));
    if (options.login)
        add("Authorization", "Basic " + (options.usuario + u':' + options.senha).toUtf8().toBase64());
    else
        add("authorization", "Bearer " + FTokenAuth.toUtf8());
    add("Accept", "application/json");
    add("Accept-Charset", method == "DELETE" ? "utf-8, *;q=0.8" : "UTF-8");
    if (options.body)
        add("Content-Type", "application/json");

    // The answer is collected apart and moved into RESTResponse only once it is accepted.
    RestResponse answer;
    QElapsedTimer clock;
    clock.start();
    if (!RESTClient->execute(request, answer)) {
        FLastTransportFailure = RESTClient->lastFailure();
        qCWarning(lcService).noquote()
            << operation << "failed:" << where
            << (FLastTransportFailure == TransportFailure::NotSent ? "not sent:" : "no answer:")
            << RESTClient->lastFailureReason();
        return false;
    }
    // Set before the 5xx return below, so after a false result a 503 can be told from no answer,
    // where the status stays 0.
    FLastStatus = answer.status;
    if (answer.status < 200 || answer.status >= 300)
        qCWarning(lcService).noquote()
            << operation << "failed:" << where << "answered status" << answer.status;
    else
        qCDebug(lcService).noquote() << operation << where << "answered status" << answer.status << "in"
                                     << clock.elapsed() << "ms,"
                                     << (options.sink ? options.sink->size() : answer.body.size()) << "bytes";
    if (answer.status >= 500)
        return false;
    *RESTResponse = std::move(answer);
    // A download leaves the last text answer readable. A new text answer drops the cached string,
    // or ResponseString would go on returning the old one.
    if (!options.stream) {
        FTextAnswer = *RESTResponse;
        FResponseString.reset();
    }
    return true;
}

bool TConsumoAPI::Login(const QString& AUsuario, const QString& ASenha)
{
    SendOptions options = SendOptions::withBody(QStringLiteral("{}"));
    options.login = true;
    options.usuario = AUsuario;
    options.senha = ASenha;
    return send(GetURL(), "POST", options) && RESTResponse->status == 200;
}

bool TConsumoAPI::Get()
{
    return send(GetURL(), "GET", {}) && RESTResponse->status == 200;
}

// Null means the service answered below 500 with something other than 200, such as 404. When send
// itself fails, the buffer comes back open but empty.
std::unique_ptr<QBuffer> TConsumoAPI::GetStream(const TransferProgress& AProgress)
{
    auto stream = std::make_unique<QBuffer>();
    SendOptions options;
    options.stream = true;
    options.progress = AProgress;
    if (send(GetURL(), "GET", options)) {
        if (RESTResponse->status != 200)
            return nullptr;
        // The data goes in before the buffer is opened, because QBuffer ignores setData while it
        // is open.
        stream->setData(RESTResponse->body);
    }
    stream->open(QIODevice::ReadOnly);
    return stream;
}

// Gives the same three outcomes as GetStream, but the body goes to a temporary file as it arrives,
// so a large download does not have to fit in memory.
std::unique_ptr<QIODevice> TConsumoAPI::GetFile(const TransferProgress& AProgress)
{
    std::unique_ptr<QFile> file = OpenPrivateTempFile();
    if (!file) {
        qCWarning(lcService).noquote()
            << "download kept in memory: no temporary file could be made in" << QDir::tempPath();
        return GetStream(AProgress);
    }
    SendOptions options;
    options.stream = true;
    options.progress = AProgress;
    options.sink = file.get();
    // The flush is part of the test: bytes still buffered may fail to reach a full disk, and the
    // file would then be short despite a good status.
    if (!send(GetURL(), "GET", options) || !file->flush()) {
        auto empty = std::make_unique<QBuffer>();
        empty->open(QIODevice::ReadOnly);
        return empty;
    }
    if (RESTResponse->status != 200)
        return nullptr;
    // Writing left the position at the end; the caller expects to read from the start.
    file->seek(0);
    return file;
}

int TConsumoAPI::Post(const QString& AJSONString)
{
    if (!send(GetURL(), "POST", SendOptions::withBody(AJSONString)))
        return -1;
    const int status = RESTResponse->status;
    // The result is the number in the answer's ID header: a 201 with ID 57 gives 57. A missing or
    // non-numeric header gives -1, the same as a failed call.
    if (status == 200 || status == 201)
        return parseInteger(QString::fromLatin1(RESTResponse->header("ID"))).value_or(-1);
    return -1;
}

int TConsumoAPI::Post(const TFDMemTable& ADataSet)
{
    return Post(TableToJson(ADataSet));
}

QString TConsumoAPI::PostResultString(const QString& AJSONString)
{
    if (send(GetURL(), "POST", SendOptions::withBody(AJSONString))
        && (RESTResponse->status == 200 || RESTResponse->status == 201))
        return ResponseString();
    // The same word stands for a failed send and for a status other than 200 or 201; FLastStatus
    // and FLastTransportFailure hold the difference.
    return QStringLiteral("erro");
}

bool TConsumoAPI::Put(const QString& AJSONString)
{
    // The put address stands in for PUT with a POST.
    return send(GetPutURL(), "POST", SendOptions::withBody(AJSONString))
        && (RESTResponse->status == 200 || RESTResponse->status == 201);
}

bool TConsumoAPI::Put(const TFDMemTable& ADataSet)
{
    return Put(TableToJson(ADataSet));
}

// Unlike Put, this sends a real PUT to the ordinary address and hands back the answer's text.
QString TConsumoAPI::PutResultString(const QString& AJSONString)
{
    if (send(GetURL(), "PUT", SendOptions::withBody(AJSONString))
        && (RESTResponse->status == 200 || RESTResponse->status == 201))
        return ResponseString();
    return QStringLiteral("erro");
}

QString TConsumoAPI::Delete(const QString& AJSONString)
{
    if (send(GetURL(), "DELETE", SendOptions::withBody(AJSONString))
        && (RESTResponse->status == 200 || RESTResponse->status == 201))
        return ResponseString();
    return QStringLiteral("erro");
}

QString TConsumoAPI::ResponseString() const
{
    // Decoded on first use and kept until send stores another text answer, so repeated readers
    // share one decoding.
    if (!FResponseString)
        FResponseString = FTextAnswer.text();
    return *FResponseString;
}

std::unique_ptr<TFDMemTable> TConsumoAPI::FDMemTable() const
{
    // The usual answer, UTF-8 as it came, is read once where it lies, without a decoded copy.
    if (FTextAnswer.textIsBody())
        return JsonToTableUtf8(FTextAnswer.body);
    // Any other answer is read from its decoded text, which ResponseString keeps for later calls.
    return JsonToTable(ResponseString());
}

std::unique_ptr<rapidjson::Document> TConsumoAPI::JSONValue() const
{
    return GetJSONValue();
}

std::unique_ptr<rapidjson::Document> TConsumoAPI::GetJSONValue() const
{
    // Any peer on the network can answer this: no recursion, and a bound on the nesting.
    return ParseJsonValue(ResponseString().toUtf8());
}
