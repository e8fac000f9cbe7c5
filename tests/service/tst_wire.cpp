/*
 * Checks what TConsumoAPI puts on the wire and what it makes of the answers, with RawHttpPeer
 * recording the raw requests and playing back scripted replies. Most cases are rows of
 * request_data, which request() runs through runOperation and compares with the peer's record. The
 * other tests cover what one row cannot express: cookies, credentials across origins, answers
 * turned into tables or JSON values, and address checks. Replies are queued before the call and
 * taken in order, one for each request.
 */
#include "ConsumoAPI.h"
#include "JsonTable.h"
#include "JsonValue.h"
#include "RawHttpPeer.h"
#include "ServiceAddress.h"
#include "StampTemplate.h"
#include "TableDump.h"
#include "UrlEncoding.h"

#include <QTest>
#include <algorithm>

namespace {

// Letters and a hyphen stay unchanged when the header value is percent-encoded, so rows can expect
// this text as it is.
const QString kCompany = QStringLiteral("ABCDEFGHIJKL-MNOPQRSTUVW");
const QString kBearer = QStringLiteral("tok.en_1-2");

// Runs one request operation and writes its result as text.
QString runOperation(TConsumoAPI& api, const QString& op, const QString& a, const QString& b)
{
    // Operations are chosen by name and their results turned into text, so that one string column
    // can hold the expected result whatever the return type.
    if (op == u"Login")
        return api.Login(a, b) ? QStringLiteral("true") : QStringLiteral("false");
    if (op == u"Get")
        return api.Get() ? QStringLiteral("true") : QStringLiteral("false");
    if (op == u"GetStream") {
        const auto stream = api.GetStream();
        // "none" for a null stream differs from "stream:" for an empty one, a difference the 404
        // and 503 rows depend on.
        if (!stream)
            return QStringLiteral("none");
        // Callers read straight away, so a stream that is closed or not at its start counts as a
        // wrong result.
        if (!stream->isOpen() || stream->pos() != 0)
            return QStringLiteral("stream not open at its start");
        return QStringLiteral("stream:") + QString::fromLatin1(stream->readAll());
    }
    if (op == u"Post")
        return QString::number(api.Post(a));
    if (op == u"PostResultString")
        return api.PostResultString(a);
    if (op == u"Put")
        return api.Put(a) ? QStringLiteral("true") : QStringLiteral("false");
    if (op == u"PutResultString")
        return api.PutResultString(a);
    if (op == u"Delete")
        return api.Delete(a);
    // A misspelled operation in a data row fails on this text and does not pass unnoticed.
    return QStringLiteral("unknown operation");
}

// The letter case of the names is kept and repeated names stay, so a second authorization header
// spelled differently would be seen. Sorting removes the order in which they were sent.
QByteArrayList headerNames(const QByteArray& raw)
{
    QByteArrayList names;
    for (const QByteArray& line : headerLines(raw))
        names.append(line.left(line.indexOf(':')));
    std::sort(names.begin(), names.end());
    return names;
}

// The table written as "col,col|cell,cell|...", a null cell as "~", or "closed".
} // namespace

class TestWire : public QObject {
    Q_OBJECT
private slots:
    void request_data();
    void request();
    void cookiesStayWithTheInstance();
    void jsonValueParsesTheLastAnswer();
    void tableOfTheAnswer_data();
    void tableOfTheAnswer();
    void jsonValueOfDeepAnswers_data();
    void jsonValueOfDeepAnswers();
    void credentialsStayWithTheOrigin();
    void baseUrlCheckAgreesWithTheClient_data();
    void baseUrlCheckAgreesWithTheClient();
    void stampAddress();
};

// Each row: one operation against the recording peer, its scripted replies, the request lines
// that must reach the peer, header lines of the first request, and the result.
void TestWire::request_data()
{
    // The peer's port is not known until request() creates it, hence the placeholder; "{port}" is
    // replaced in the same way.
    QTest::addColumn<QString>("baseUrl"); // "{peer}" stands for the peer's address
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("tokenCompany");
    QTest::addColumn<QString>("tokenAuth");
    QTest::addColumn<QString>("op");
    // For Login the two arguments are user and password; the operations with a body take it from
    // argA, and Get and GetStream use neither.
    QTest::addColumn<QString>("argA");
    QTest::addColumn<QString>("argB");
    QTest::addColumn<QByteArrayList>("replies");
    QTest::addColumn<QByteArrayList>("lines");      // request lines, in order
    QTest::addColumn<QByteArrayList>("headers");    // lines the first request carries exactly
    QTest::addColumn<QByteArrayList>("names");      // when given: all header names of the first request
    QTest::addColumn<QByteArray>("body");           // body of the first request ("-" = not checked)
    QTest::addColumn<QString>("result");
    // The text the client keeps from the last answer, which can be there although the operation
    // reported a failure.
    QTest::addColumn<QString>("responseString");

    const QString peer = QStringLiteral("{peer}");
    const auto ok = [](const QByteArray& body = "[]", const QList<QByteArray>& headers = {}) {
        return RawHttpPeer::reply(200, body, headers);
    };

    // A bearer token is set but must not be sent: the names list has one Authorization header, the
    // Basic one. The body is the fixed "{}", hence a Content-Length of 2.
    QTest::newRow("sign-in: path, body, Basic, no bearer")
        << peer << int(tGedLogin) << QString() << kCompany << kBearer << "Login" << "ana@vexlo.example"
        << "pw" << QByteArrayList { ok("{\"token\":\"t\"}") } << QByteArrayList { "POST /ged/login HTTP/1.1" }
        << QByteArrayList { "User-Agent: VexloGED.Printer-1.0", "companytoken: " + kCompany.toLatin1(),
               "Authorization: Basic " + QByteArray("ana@vexlo.example:pw").toBase64(),
               "Accept: application/json", "Accept-Charset: UTF-8", "Content-Type: application/json",
               "Content-Length: 2" }
        << QByteArrayList { "Accept", "Accept-Charset", "Authorization", "Content-Length", "Content-Type",
               "Host", "User-Agent", "companytoken" }
        << QByteArray("{}") << "true" << "{\"token\":\"t\"}";
    // The result is false, yet the service's text stays readable.
    QTest::newRow("sign-in refused")
        << peer << int(tGedLogin) << QString() << kCompany << QString() << "Login" << "a" << "b"
        << QByteArrayList { RawHttpPeer::reply(401, "denied") } << QByteArrayList { "POST /ged/login HTTP/1.1" }
        << QByteArrayList {} << QByteArrayList {} << QByteArray("{}") << "false" << "denied";
    // User "jo:ão" and password "sé:nha" are joined with ":" and encoded as UTF-8, so the colons
    // inside them are not marked in any way.
    QTest::newRow("Basic of ':' and non-ASCII, UTF-8, unescaped")
        << peer << int(tGedLogin) << QString() << kCompany << QString() << "Login" << QString::fromUtf8("jo:ão")
        << QString::fromUtf8("sé:nha") << QByteArrayList { ok() } << QByteArrayList { "POST /ged/login HTTP/1.1" }
        << QByteArrayList { "Authorization: Basic " + QByteArray("jo:\xC3\xA3o:s\xC3\xA9:nha").toBase64() }
        << QByteArrayList {} << QByteArray("{}") << "true" << "[]";
    // The names list has no Content-Type or Content-Length, as a GET has no body.
    QTest::newRow("Get: bearer, GET headers, no body")
        << peer << int(tGedGenerico) << "?a=1" << kCompany << kBearer << "Get" << QString() << QString()
        << QByteArrayList { ok() } << QByteArrayList { "GET /ged/generico/?a=1 HTTP/1.1" }
        << QByteArrayList { "authorization: Bearer " + kBearer.toLatin1(), "Accept-Charset: UTF-8" }
        << QByteArrayList { "Accept", "Accept-Charset", "Host", "User-Agent", "authorization", "companytoken" }
        << QByteArray() << "true" << "[]";
    // An empty company token drops its header, whereas an empty bearer token still sends "Bearer "
    // with its trailing blank.
    QTest::newRow("empty tokens: no companytoken, bare Bearer")
        << peer << int(tGedGenerico) << "?a=1" << QString() << QString() << "Get" << QString() << QString()
        << QByteArrayList { ok() } << QByteArrayList { "GET /ged/generico/?a=1 HTTP/1.1" }
        << QByteArrayList { "authorization: Bearer " }
        << QByteArrayList { "Accept", "Accept-Charset", "Host", "User-Agent", "authorization" } << QByteArray()
        << "true" << "[]";
    // Put goes out as a POST to the /cdp path with an added query item; PutResultString further
    // down sends a real PUT to the normal address.
    QTest::newRow("put address, POST method")
        << peer << int(tGedGenerico) << "?x=1" << kCompany << kBearer << "Put" << "{\"a\":1}" << QString()
        << QByteArrayList { RawHttpPeer::reply(201) }
        << QByteArrayList { "POST /cdp/generico/?x=1&put=PutBloqueadoHostGator HTTP/1.1" } << QByteArrayList {}
        << QByteArrayList {} << QByteArray("{\"a\":1}") << "true" << "";
    // This route differs from the tgedDownLoad one, /fileserver/download/, in letter case and
    // spelling, and both are expected exactly as written.
    QTest::newRow("tNenhum route") << peer << int(tNenhum) << "?a=b" << kCompany << kBearer << "Get"
                                   << QString() << QString() << QByteArrayList { ok() }
                                   << QByteArrayList { "GET /fileServer/dowload/?a=b HTTP/1.1" }
                                   << QByteArrayList {} << QByteArrayList {} << QByteArray() << "true" << "[]";
    // The params here have no "?", so they become the last part of the path.
    QTest::newRow("unknown kind takes the tNenhum route")
        << peer << 9 << "x" << kCompany << kBearer << "Get" << QString() << QString() << QByteArrayList { ok() }
        << QByteArrayList { "GET /fileServer/dowload/x HTTP/1.1" } << QByteArrayList {} << QByteArrayList {}
        << QByteArray() << "true" << "[]";
    // Blanks and angle brackets are escaped, while "=", commas and parentheses stay. The blank in
    // front of "&fields" and "&where" is kept as %20.
    QTest::newRow("pending query encoding")
        << peer << int(tGedGenerico)
        << "?entity= ged a left join b on 1=1 &fields=distinct x,iif(c>0,1,2) as y &where=(q < 3) and (r=0)"
        << kCompany << kBearer << "Get" << QString() << QString() << QByteArrayList { ok() }
        << QByteArrayList { "GET /ged/generico/?entity=%20ged%20a%20left%20join%20b%20on%201=1%20"
                            "&fields=distinct%20x,iif(c%3E0,1,2)%20as%20y%20&where=(q%20%3C%203)%20and%20(r=0) "
                            "HTTP/1.1" }
        << QByteArrayList {} << QByteArrayList {} << QByteArray() << "true" << "[]";
    // In a query the backslash goes out unescaped. The download has its own User-Agent, without
    // the "-1.0", and its content goes to the stream, so the response text stays empty.
    QTest::newRow("download path: backslash, blank, accent")
        << peer << int(tgedDownLoad) << QString::fromUtf8("?nomearquivo=docs\\pasta 1\\relatório.pdf") << kCompany
        << kBearer << "GetStream" << QString() << QString() << QByteArrayList { ok("%PDF-1.4") }
        << QByteArrayList { "GET /fileserver/download/?nomearquivo=docs\\pasta%201\\relat%C3%B3rio.pdf HTTP/1.1" }
        << QByteArrayList { "User-Agent: VexloGED.Printer" } << QByteArrayList {} << QByteArray()
        << "stream:%PDF-1.4" << "";
    // The "flag" item gets its "=", the quotes become %27 and %22, and everything from "#" on is
    // lost, "&c=2" included.
    QTest::newRow("'&' splits items, '=' appended, '#' cuts")
        << peer << int(tGedGenerico) << "?a=1&flag&b=x'y\"#frag&c=2" << kCompany << kBearer << "Get" << QString()
        << QString() << QByteArrayList { ok() }
        << QByteArrayList { "GET /ged/generico/?a=1&flag=&b=x%27y%22 HTTP/1.1" } << QByteArrayList {}
        << QByteArrayList {} << QByteArray() << "true" << "[]";
    // In a path the backslash is escaped as %5C, unlike in a query, and "%2F" is not escaped a
    // second time.
    QTest::newRow("path escapes, existing escape kept")
        << peer << int(tGedGenerico) << "a b\\c+d%2Fe^f" << kCompany << kBearer << "Get" << QString() << QString()
        << QByteArrayList { ok() } << QByteArrayList { "GET /ged/generico/a%20b%5Cc%2Bd%2Fe%5Ef HTTP/1.1" }
        << QByteArrayList {} << QByteArrayList {} << QByteArray() << "true" << "[]";
    // The peer listens on that port and has a reply queued, yet no request may arrive.
    QTest::newRow("scheme-less host:port fails")
        << "localhost:{port}" << int(tGedGenerico) << "?a=1" << kCompany << kBearer << "Get" << QString()
        << QString() << QByteArrayList { ok() } << QByteArrayList {} << QByteArrayList {} << QByteArrayList {}
        << QByteArray() << "false" << "";
    // Empty params give /ged/generico and "?a=1" gives /ged/generico/?a=1. Here the params bring a
    // slash of their own, so dropping a single final slash still leaves /ged/generico/.
    QTest::newRow("blanks at both ends, one final slash dropped")
        << " \t{peer}" << int(tGedGenerico) << "/ \r\n" << kCompany << kBearer << "Get" << QString()
        << QString() << QByteArrayList { ok() } << QByteArrayList { "GET /ged/generico/ HTTP/1.1" }
        << QByteArrayList {} << QByteArrayList {} << QByteArray() << "true" << "[]";
    // A line break in the token would start a header of its own. The empty list of request lines
    // means that the client gives up before sending anything.
    QTest::newRow("bearer with CR LF never reaches the wire")
        << peer << int(tGedGenerico) << "?a=1" << kCompany << "t\r\nX-Injected: 1" << "Get" << QString()
        << QString() << QByteArrayList { ok() } << QByteArrayList {} << QByteArrayList {} << QByteArrayList {}
        << QByteArray() << "false" << "";
    // The length 3 keeps the text from ending at the NUL.
    QTest::newRow("company token with NUL never reaches the wire")
        << peer << int(tGedLogin) << QString() << QString::fromLatin1("A\0B", 3) << QString() << "Login" << "a" << "b"
        << QByteArrayList { ok() } << QByteArrayList {} << QByteArrayList {} << QByteArrayList {} << QByteArray()
        << "false" << "";
    // The blank, the slash and the two UTF-8 bytes of "ç" are escaped, which keeps the header
    // value in ASCII.
    QTest::newRow("companytoken percent-encoded")
        << peer << int(tGedGenerico) << "?a=1" << QString::fromUtf8("a b/ç") << kBearer << "Get" << QString()
        << QString() << QByteArrayList { ok() } << QByteArrayList { "GET /ged/generico/?a=1 HTTP/1.1" }
        << QByteArrayList { "companytoken: a%20b%2F%C3%A7" } << QByteArrayList {} << QByteArray() << "true"
        << "[]";

    // Post returns the number in the answer's ID header, and the name is matched without regard to
    // case.
    QTest::newRow("Post 201 with lower-case id")
        << peer << int(tGedAdionaImpressaoDocumento) << "?id=7" << kCompany << kBearer << "Post" << "{}"
        << QString() << QByteArrayList { RawHttpPeer::reply(201, "{}", { "id: 57" }) }
        << QByteArrayList { "POST /ged/adicionaimpressaodocumento/?id=7 HTTP/1.1" }
        << QByteArrayList { "authorization: Bearer " + kBearer.toLatin1(), "Content-Type: application/json" }
        << QByteArrayList {} << QByteArray("{}") << "57" << "{}";
    // An accepted POST without the header gives -1, the same value as a failed one.
    QTest::newRow("Post 200 without ID") << peer << int(tGedGenerico) << QString() << kCompany << kBearer
                                         << "Post" << "{}" << QString() << QByteArrayList { ok("{}") }
                                         << QByteArrayList { "POST /ged/generico HTTP/1.1" } << QByteArrayList {}
                                         << QByteArrayList {} << QByteArray("{}") << "-1" << "{}";
    // "12a" is refused as a whole; the leading 12 is not used.
    QTest::newRow("Post 200 with a non-integer ID")
        << peer << int(tGedGenerico) << QString() << kCompany << kBearer << "Post" << "{}" << QString()
        << QByteArrayList { RawHttpPeer::reply(200, "", { "ID: 12a" }) }
        << QByteArrayList { "POST /ged/generico HTTP/1.1" } << QByteArrayList {} << QByteArrayList {}
        << QByteArray("{}") << "-1" << "";
    // The ID is valid, but the status decides first, so 5 is not returned.
    QTest::newRow("Post 400 with ID") << peer << int(tGedGenerico) << QString() << kCompany << kBearer << "Post"
                                      << "{}" << QString()
                                      << QByteArrayList { RawHttpPeer::reply(400, "bad", { "ID: 5" }) }
                                      << QByteArrayList { "POST /ged/generico HTTP/1.1" } << QByteArrayList {}
                                      << QByteArrayList {} << QByteArray("{}") << "-1" << "bad";

    // An empty file is still a file: the result is an open stream with no bytes, not "none".
    QTest::newRow("GetStream 200 empty") << peer << int(tgedDownLoad) << "?nomearquivo=a" << kCompany << kBearer
                                         << "GetStream" << QString() << QString() << QByteArrayList { ok("") }
                                         << QByteArrayList { "GET /fileserver/download/?nomearquivo=a HTTP/1.1" }
                                         << QByteArrayList {} << QByteArrayList {} << QByteArray() << "stream:"
                                         << "";
    // A 4xx answer means that there is no such file, and its text is not taken for content.
    QTest::newRow("GetStream 404 is none") << peer << int(tgedDownLoad) << "?nomearquivo=a" << kCompany
                                           << kBearer << "GetStream" << QString() << QString()
                                           << QByteArrayList { RawHttpPeer::reply(404, "gone") }
                                           << QByteArrayList { "GET /fileserver/download/?nomearquivo=a HTTP/1.1" }
                                           << QByteArrayList {} << QByteArrayList {} << QByteArray() << "none"
                                           << "";
    // From status 500 on the caller gets an empty stream, and "busy" appears neither in it nor in
    // the response text.
    QTest::newRow("GetStream 503 is an empty stream")
        << peer << int(tgedDownLoad) << "?nomearquivo=a" << kCompany << kBearer << "GetStream" << QString()
        << QString() << QByteArrayList { RawHttpPeer::reply(503, "busy") }
        << QByteArrayList { "GET /fileserver/download/?nomearquivo=a HTTP/1.1" } << QByteArrayList {}
        << QByteArrayList {} << QByteArray() << "stream:" << "";
    // The address is fixed, with no placeholder, so the peer created by request() is never
    // contacted.
    QTest::newRow("GetStream without a connection is an empty stream")
        << "http://127.0.0.1:1" << int(tgedDownLoad) << "?nomearquivo=a" << kCompany << kBearer << "GetStream"
        << QString() << QString() << QByteArrayList {} << QByteArrayList {} << QByteArrayList {}
        << QByteArrayList {} << QByteArray() << "stream:" << "";
    // An answer below 500 keeps its text even when the operation fails.
    QTest::newRow("Get 404 keeps its text") << peer << int(tGedGenerico) << QString() << kCompany << kBearer
                                            << "Get" << QString() << QString()
                                            << QByteArrayList { RawHttpPeer::reply(404, "nada") }
                                            << QByteArrayList { "GET /ged/generico HTTP/1.1" } << QByteArrayList {}
                                            << QByteArrayList {} << QByteArray() << "false" << "nada";
    // The counterpart of the 404 row: the text of a 5xx answer is dropped.
    QTest::newRow("Get 500 keeps nothing") << peer << int(tGedGenerico) << QString() << kCompany << kBearer
                                           << "Get" << QString() << QString()
                                           << QByteArrayList { RawHttpPeer::reply(500, "boom") }
                                           << QByteArrayList { "GET /ged/generico HTTP/1.1" } << QByteArrayList {}
                                           << QByteArrayList {} << QByteArray() << "false" << "";

    QTest::newRow("PostResultString 201") << peer << int(tGedGenerico) << QString() << kCompany << kBearer
                                          << "PostResultString" << "{}" << QString()
                                          << QByteArrayList { RawHttpPeer::reply(201, "made") }
                                          << QByteArrayList { "POST /ged/generico HTTP/1.1" } << QByteArrayList {}
                                          << QByteArrayList {} << QByteArray("{}") << "made" << "made";
    // Of the 2xx answers tried here, 200 and 201 count as done and 202 does not. The result is
    // then the fixed word "erro", while the answer's own text stays in the response string.
    QTest::newRow("PostResultString 202") << peer << int(tGedGenerico) << QString() << kCompany << kBearer
                                          << "PostResultString" << "{}" << QString()
                                          << QByteArrayList { RawHttpPeer::reply(202, "later") }
                                          << QByteArrayList { "POST /ged/generico HTTP/1.1" } << QByteArrayList {}
                                          << QByteArrayList {} << QByteArray("{}") << "erro" << "later";
    // Sent with the PUT method to the address of the kind, without the extra item that Put adds.
    QTest::newRow("PutResultString sends PUT to the kind address")
        << peer << int(tGedGenerico) << "?k=1" << kCompany << kBearer << "PutResultString" << "[1]" << QString()
        << QByteArrayList { RawHttpPeer::reply(201, "put") } << QByteArrayList { "PUT /ged/generico/?k=1 HTTP/1.1" }
        << QByteArrayList { "Content-Type: application/json" } << QByteArrayList {} << QByteArray("[1]") << "put"
        << "put";
    QTest::newRow("PutResultString 202") << peer << int(tGedGenerico) << QString() << kCompany << kBearer
                                         << "PutResultString" << "[1]" << QString()
                                         << QByteArrayList { RawHttpPeer::reply(202, "no") }
                                         << QByteArrayList { "PUT /ged/generico HTTP/1.1" } << QByteArrayList {}
                                         << QByteArrayList {} << QByteArray("[1]") << "erro" << "no";
    // Delete sends its body along and uses an Accept-Charset of its own, different from the
    // "UTF-8" of the other operations.
    QTest::newRow("Delete: body, its Accept-Charset")
        << peer << int(tGedGenerico) << "?id=3" << kCompany << kBearer << "Delete" << "{\"id\":3}" << QString()
        << QByteArrayList { RawHttpPeer::reply(201, "gone") }
        << QByteArrayList { "DELETE /ged/generico/?id=3 HTTP/1.1" }
        << QByteArrayList { "Accept-Charset: utf-8, *;q=0.8", "Content-Type: application/json" }
        << QByteArrayList {} << QByteArray("{\"id\":3}") << "gone" << "gone";
    QTest::newRow("Delete 202") << peer << int(tGedGenerico) << QString() << kCompany << kBearer << "Delete"
                                << "{}" << QString() << QByteArrayList { RawHttpPeer::reply(202, "x") }
                                << QByteArrayList { "DELETE /ged/generico HTTP/1.1" } << QByteArrayList {}
                                << QByteArrayList {} << QByteArray("{}") << "erro" << "x";

    // The body column describes the first request; that the second one has none is checked at the
    // end of request().
    QTest::newRow("302 of the sign-in POST continues as GET")
        << peer << int(tGedLogin) << QString() << kCompany << QString() << "Login" << "a" << "b"
        << QByteArrayList { RawHttpPeer::reply(302, "", { "Location: /other/place?x=1" }), ok("{}") }
        << QByteArrayList { "POST /ged/login HTTP/1.1", "GET /other/place?x=1 HTTP/1.1" } << QByteArrayList {}
        << QByteArrayList {} << QByteArray("{}") << "true" << "{}";
    // Unlike 302, a 307 keeps the POST, so the same body goes to the new address.
    QTest::newRow("307 of a POST repeats method and body")
        << peer << int(tGedGenerico) << QString() << kCompany << kBearer << "PostResultString" << "{\"a\":1}"
        << QString() << QByteArrayList { RawHttpPeer::reply(307, "", { "Location: /again" }), ok("done") }
        << QByteArrayList { "POST /ged/generico HTTP/1.1", "POST /again HTTP/1.1" } << QByteArrayList {}
        << QByteArrayList {} << QByteArray("{\"a\":1}") << "done" << "done";
    // A 303 turns a DELETE into a GET as well.
    QTest::newRow("303 of a DELETE continues as GET")
        << peer << int(tGedGenerico) << QString() << kCompany << kBearer << "Delete" << "{}" << QString()
        << QByteArrayList { RawHttpPeer::reply(303, "", { "Location: /seen" }), ok("ok") }
        << QByteArrayList { "DELETE /ged/generico HTTP/1.1", "GET /seen HTTP/1.1" } << QByteArrayList {}
        << QByteArrayList {} << QByteArray("{}") << "ok" << "ok";
    // A 302 changes the method of a POST, as in the sign-in row above, but leaves a PUT as it is.
    QTest::newRow("302 of a PUT repeats PUT")
        << peer << int(tGedGenerico) << QString() << kCompany << kBearer << "PutResultString" << "{}" << QString()
        << QByteArrayList { RawHttpPeer::reply(302, "", { "Location: /p" }), ok("ok") }
        << QByteArrayList { "PUT /ged/generico HTTP/1.1", "PUT /p HTTP/1.1" } << QByteArrayList {}
        << QByteArrayList {} << QByteArray("{}") << "ok" << "ok";
    // Both rows that follow share fiveLines, which holds six lines: the first request and hops 1
    // to 5.
    QByteArrayList fiveRedirects;
    QByteArrayList sixRedirects;
    QByteArrayList fiveLines { "GET /ged/generico HTTP/1.1" };
    for (int i = 1; i <= 6; ++i) {
        const QByteArray hop = RawHttpPeer::reply(302, "", { "Location: /hop" + QByteArray::number(i) });
        sixRedirects << hop;
        // The sixth hop goes into the longer list only, and no request line is expected for it.
        if (i <= 5) {
            fiveRedirects << hop;
            fiveLines << "GET /hop" + QByteArray::number(i) + " HTTP/1.1";
        }
    }
    // Five redirects and then the real answer, so six requests lead to "end".
    QTest::newRow("five redirects are followed")
        << peer << int(tGedGenerico) << QString() << kCompany << kBearer << "Get" << QString() << QString()
        << (fiveRedirects << ok("end")) << fiveLines << QByteArrayList {} << QByteArrayList {} << QByteArray()
        << "true" << "end";
    // The sixth request is again answered with a redirect, which is not followed; the queued "end"
    // stays unused and no text is kept.
    QTest::newRow("the sixth redirect fails")
        << peer << int(tGedGenerico) << QString() << kCompany << kBearer << "Get" << QString() << QString()
        << (sixRedirects << ok("end")) << fiveLines << QByteArrayList {}
        << QByteArrayList {} << QByteArray() << "false" << "";
    // Being a 3xx answer with a Location is not enough: a 304 ends the operation as not successful
    // after one request.
    QTest::newRow("304 is not followed")
        << peer << int(tGedGenerico) << QString() << kCompany << kBearer << "Get" << QString() << QString()
        << QByteArrayList { RawHttpPeer::reply(304, "", { "Location: /x" }) }
        << QByteArrayList { "GET /ged/generico HTTP/1.1" } << QByteArrayList {} << QByteArrayList {}
        << QByteArray() << "false" << "";

    // The single byte E9 is "é" in ISO-8859-1 but would be invalid as UTF-8, so the charset in the
    // header has to be used.
    QTest::newRow("ISO-8859-1 answer") << peer << int(tGedGenerico) << QString() << kCompany << kBearer << "Get"
                                       << QString() << QString()
                                       << QByteArrayList { ok("caf\xE9", { "Content-Type: text/plain; charset=ISO-8859-1" }) }
                                       << QByteArrayList { "GET /ged/generico HTTP/1.1" } << QByteArrayList {}
                                       << QByteArrayList {} << QByteArray() << "true" << QString::fromUtf8("café");
    QTest::newRow("no charset is UTF-8") << peer << int(tGedGenerico) << QString() << kCompany << kBearer << "Get"
                                         << QString() << QString()
                                         << QByteArrayList { ok("caf\xC3\xA9", { "Content-Type: application/json" }) }
                                         << QByteArrayList { "GET /ged/generico HTTP/1.1" } << QByteArrayList {}
                                         << QByteArrayList {} << QByteArray() << "true" << QString::fromUtf8("café");
    // The length counts bytes, not characters: 6 for the opening part up to the quote, 8 for
    // "ção€" (2, 2, 1 and 3) and 2 for the end make 16.
    QTest::newRow("UTF-8 body byte count")
        << peer << int(tGedGenerico) << QString() << kCompany << kBearer << "PostResultString"
        << QString::fromUtf8("{\"n\":\"ção€\"}") << QString() << QByteArrayList { ok("ok") }
        << QByteArrayList { "POST /ged/generico HTTP/1.1" } << QByteArrayList { "Content-Length: 16" }
        << QByteArrayList {} << QByteArray("{\"n\":\"\xC3\xA7\xC3\xA3o\xE2\x82\xAC\"}") << "ok" << "ok";
}

// Compares the caller's view first, the result and the kept text, and then what the peer recorded.
// Of the recorded requests the first is checked in detail, and the rest against rules that hold
// for the whole table.
void TestWire::request()
{
    QFETCH(QString, baseUrl);
    QFETCH(int, kind);
    QFETCH(QString, params);
    QFETCH(QString, tokenCompany);
    QFETCH(QString, tokenAuth);
    QFETCH(QString, op);
    QFETCH(QString, argA);
    QFETCH(QString, argB);
    QFETCH(QByteArrayList, replies);
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArrayList, headers);
    QFETCH(QByteArrayList, names);
    QFETCH(QByteArray, body);
    QFETCH(QString, result);
    QFETCH(QString, responseString);

    RawHttpPeer peer;
    for (const QByteArray& r : replies)
        peer.enqueue(r);
    // Texts without a placeholder pass through unchanged, as the fixed address of the row without
    // a connection does.
    baseUrl.replace(QStringLiteral("{peer}"), peer.baseUrl());
    baseUrl.replace(QStringLiteral("{port}"), QString::number(peer.port()));

    TConsumoAPI api;
    api.setBaseURL(baseUrl);
    api.setTokenCompany(tokenCompany);
    api.setTokenAuth(tokenAuth);
    // The cast lets a row pass a number that is no known kind.
    api.setTipoConsulta(tpDados(kind));
    api.setParams(params);

    QCOMPARE(runOperation(api, op, argA, argB), result);
    QCOMPARE(api.ResponseString(), responseString);

    const QList<QByteArray> seen = peer.requests();
    QByteArrayList seenLines;
    for (const QByteArray& raw : seen)
        seenLines << requestLine(raw);
    // Comparing the whole list also catches a request too many, such as a retry or one redirect
    // beyond the limit.
    QCOMPARE(seenLines, lines);
    // Rows that must not reach the wire end here; first() below needs at least one request.
    if (seen.isEmpty())
        return;

    const QByteArray& first = seen.first();
    const QList<QByteArray> firstHeaders = headerLines(first);
    // Header lines are compared exactly, letter case of the name included.
    for (const QByteArray& h : headers)
        QVERIFY2(firstHeaders.contains(h), (h + " missing in\n" + first).constData());
    // An empty list means that the row does not check the names. Both sides are sorted, so the
    // order of sending is left open.
    if (!names.isEmpty()) {
        std::sort(names.begin(), names.end());
        QCOMPARE(headerNames(first), names);
    }
    for (const QByteArray& raw : seen) {
        for (const QByteArray& h : headerLines(raw)) {
            // Holds for each request of each row, redirects included. No reply in the table sets a
            // cookie, so a Cookie header here could only be a leftover.
            const QByteArray name = h.left(h.indexOf(':')).toLower();
            QVERIFY2(name != "accept-encoding" && name != "expect" && name != "cookie", h.constData());
        }
    }
    if (body != "-")
        QCOMPARE(requestBody(first), body);
    // A redirect that turned into GET carries neither body nor Content-Type.
    for (const QByteArray& raw : seen.mid(1)) {
        if (requestLine(raw).startsWith("GET ")) {
            QVERIFY(requestBody(raw).isEmpty());
            for (const QByteArray& h : headerLines(raw))
                QVERIFY2(!h.toLower().startsWith("content-type") && !h.toLower().startsWith("content-length"),
                    h.constData());
        }
    }
}

// A cookie set during one request is sent on when that request is redirected, but is not shared
// with another TConsumoAPI object.
void TestWire::cookiesStayWithTheInstance()
{
    RawHttpPeer peer;
    // The cookie arrives together with the redirect, so the following request to /next is the
    // first that can carry it.
    peer.enqueue(RawHttpPeer::reply(302, "", { "Set-Cookie: s=abc; Path=/", "Location: /next" }));
    peer.enqueue(RawHttpPeer::reply(200, "[]"));
    peer.enqueue(RawHttpPeer::reply(200, "[]"));
    {
        TConsumoAPI api;
        api.setBaseURL(peer.baseUrl());
        api.setTipoConsulta(tGedGenerico);
        QVERIFY(api.Get());
    }
    // A second object talking to the same peer after the first one is gone; cookies kept outside
    // the object would turn up in its request.
    TConsumoAPI other;
    other.setBaseURL(peer.baseUrl());
    other.setTipoConsulta(tGedGenerico);
    QVERIFY(other.Get());

    const QList<QByteArray> seen = peer.requests();
    QCOMPARE(seen.size(), 3);
    // Requests 0 and 1 are the redirected pair of the first object, and request 2 belongs to the
    // second.
    QVERIFY2(headerLines(seen.at(1)).contains("Cookie: s=abc"), seen.at(1).constData());
    for (const QByteArray& h : headerLines(seen.at(2)))
        QVERIFY2(!h.startsWith("Cookie"), h.constData());
}

// The table is read from the answer's bytes when they are its text unchanged, and from the
// decoded text otherwise; either way it is the table of the text.
void TestWire::tableOfTheAnswer_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArrayList>("headers");
    QTest::addColumn<QString>("table");

    // The second row lists its keys in another order and has no "c", so values have to be placed
    // by name and the gap filled with null.
    const QByteArray rows = "[{\"a\":\"a\xC3\xA7\xC3\xA3o \xE2\x82\xAC\",\"b\":null,\"c\":\"\xE4\xB8\xAD\"},"
                            "{\"b\":\"x\",\"a\":null}]";
    // The accented letters and the euro sign survive, the Chinese character becomes "?", and "~"
    // stands for null: the second row is null, x, null.
    const QString table = QString::fromUtf8("a,b,c|ação €,~,?|~,x,~");
    QTest::newRow("UTF-8 without a charset: code-page cells and nulls") << rows << QByteArrayList {} << table;
    // The charset name is quoted and in lower case, and must still be recognised as UTF-8.
    QTest::newRow("UTF-8 named, quoted and in lower case")
        << rows << QByteArrayList { "Content-Type: application/json; charset=\"utf-8\"" } << table;
    // The mark must neither stop the parsing nor end up in the table.
    QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + rows << QByteArrayList {} << table;
    QTest::newRow("bytes that are not UTF-8 are mended")
        << QByteArray("[{\"a\":\"x\xFFy\",\"b\":\"\xC0\x80\"}]") << QByteArrayList {} << "a,b|x?y,??";
    QTest::newRow("ISO-8859-1") << QByteArray("[{\"a\":\"caf\xE9\"}]")
                                << QByteArrayList { "Content-Type: application/json; charset=ISO-8859-1" }
                                << QString::fromUtf8("a|café");
    // The first object fixes the columns as Nome and id. In the second, "NOME" and "nome" both
    // match Nome and the later value "c" wins; the third has no id, which becomes null.
    QTest::newRow("a later row's keys in another order and case")
        << QByteArray(R"([{"Nome":"a","id":1},{"id":2,"NOME":"b","nome":"c"},{"Nome":"d"}])")
        << QByteArrayList {} << "Nome,id|a,1|c,2|d,~";
}

void TestWire::tableOfTheAnswer()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArrayList, headers);
    QFETCH(QString, table);

    RawHttpPeer peer;
    peer.enqueue(RawHttpPeer::reply(200, body, headers));
    TConsumoAPI api;
    api.setBaseURL(peer.baseUrl());
    api.setTipoConsulta(tGedGenerico);
    QVERIFY(api.Get());
    // The table the client builds from the answer and the one built from its decoded text must be
    // equal, so a change to one way of reading has to be made in the other.
    QCOMPARE(dump(*api.FDMemTable()), table);
    QCOMPARE(dump(*JsonToTable(api.ResponseString())), table);
}

void TestWire::jsonValueParsesTheLastAnswer()
{
    RawHttpPeer peer;
    // The first reply is for the sign-in of api, the second for the html object further down; both
    // objects use the same peer.
    peer.enqueue(RawHttpPeer::reply(200, "{\"token\":\"abc\",\"user\":{\"id\":3}}"));
    peer.enqueue(RawHttpPeer::reply(200, "<html>not json</html>"));
    TConsumoAPI api;
    api.setBaseURL(peer.baseUrl());
    QVERIFY(!api.JSONValue()); // nothing answered yet: empty text
    // The sign-in succeeds on the status; its text is parsed when JSONValue is called.
    QVERIFY(api.Login(QStringLiteral("a"), QStringLiteral("b")));
    const auto value = api.JSONValue();
    QVERIFY(value && value->IsObject());
    QCOMPARE((*value)["user"]["id"].GetInt(), 3);
    // The first value is still held here, so a different address proves that a second object was
    // made and not the same memory used again.
    QVERIFY(api.JSONValue().get() != value.get()); // a new value on each read

    TConsumoAPI html;
    html.setBaseURL(peer.baseUrl());
    // A 200 answer is a success for Get whatever its text is; the missing JSON shows only when the
    // value is read.
    QVERIFY(html.Get());
    QVERIFY(!html.JSONValue());
}

// Any peer on the network can send these as a sign-in answer; none may take the client down.
void TestWire::jsonValueOfDeepAnswers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("parsed");

    // Wraps inner in the given number of arrays: nested(2, "1") is [[1]].
    const auto nested = [](int depth, const QByteArray& inner = {}) {
        return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
    };
    // Never closed, so it is invalid JSON too, but a parser that recurses would go down 204800
    // levels before it found out.
    QTest::newRow("200 KB of [") << QByteArray(200 * 1024, '[') << false;
    // Well-formed, so the refusal can only come from the depth: 102400 levels in 204800 bytes.
    QTest::newRow("200 KB of [ closed") << nested(100 * 1024) << false;
    // The same size built from objects, with 40960 levels of five bytes each, so the bound has to
    // count objects as well as arrays.
    QTest::newRow("200 KB of {\"a\": ") << QByteArray("{\"a\":").repeated(40 * 1024) << false;
    // The bound itself is still accepted; the next row, one level deeper, is not.
    QTest::newRow("nesting at the bound") << nested(kMaxJsonDepth, "1") << true;
    QTest::newRow("one level deeper") << nested(kMaxJsonDepth + 1, "1") << false;
    // The arrays alone reach the bound, and the two objects around them add two levels.
    QTest::newRow("deep inside a sign-in answer")
        << "{\"token\":\"abc\",\"user\":{\"id\":" + nested(kMaxJsonDepth) + "}}" << false;
}

void TestWire::jsonValueOfDeepAnswers()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, parsed);

    RawHttpPeer peer;
    peer.enqueue(RawHttpPeer::reply(200, body));
    TConsumoAPI api;
    api.setBaseURL(peer.baseUrl());
    api.setTipoConsulta(tGedLogin);
    // The sign-in itself succeeds in each row, since it goes by the status; the depth matters when
    // the text is parsed.
    QVERIFY(api.Login(QStringLiteral("a"), QStringLiteral("b")));
    QCOMPARE(bool(api.JSONValue()), parsed);
}

// Follows one redirect within the service's own origin and then one to a second peer. Both tokens
// must go along on the first and stay behind on the second.
void TestWire::credentialsStayWithTheOrigin()
{
    RawHttpPeer service;
    // Both peers are alive at the same time, so their addresses differ and the second counts as
    // another origin.
    RawHttpPeer elsewhere;
    service.enqueue(RawHttpPeer::reply(302, "", { "Location: /same" }));
    service.enqueue(RawHttpPeer::reply(302, "", { "Location: " + elsewhere.baseUrl().toLatin1() + "/other" }));
    elsewhere.enqueue(RawHttpPeer::reply(200, "[]"));

    TConsumoAPI api;
    api.setBaseURL(service.baseUrl());
    api.setTokenCompany(kCompany);
    api.setTokenAuth(kBearer);
    api.setTipoConsulta(tGedGenerico);
    QVERIFY(api.Get());

    const QList<QByteArray> own = service.requests();
    // The original request and the one for /same; the next hop leaves this peer.
    QCOMPARE(own.size(), 2);
    QVERIFY(headerLines(own.at(1)).contains("authorization: Bearer " + kBearer.toLatin1()));
    QVERIFY(headerLines(own.at(1)).contains("companytoken: " + kCompany.toLatin1()));
    const QList<QByteArray> foreign = elsewhere.requests();
    QCOMPARE(foreign.size(), 1);
    QCOMPARE(requestLine(foreign.at(0)), QByteArray("GET /other HTTP/1.1"));
    // The name is lower-cased for authorization because the client spells it in two ways,
    // "Authorization" for Basic and "authorization" for the bearer token.
    for (const QByteArray& h : headerLines(foreign.at(0))) {
        QVERIFY2(!h.toLower().startsWith("authorization") && !h.startsWith("companytoken"), h.constData());
    }
}

// Start-up refuses exactly the service addresses that no request could go out to.
void TestWire::baseUrlCheckAgreesWithTheClient_data()
{
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<bool>("reached");

    // "%1" takes the peer's port. The rows without it are used as they stand.
    QTest::newRow("http") << "http://127.0.0.1:%1" << true;
    QTest::newRow("scheme in capitals, final slash") << "HTTP://127.0.0.1:%1/" << true;
    // A numeric address works without a scheme, while "localhost" in the next row does not.
    QTest::newRow("bare address and port") << "127.0.0.1:%1" << true;
    QTest::newRow("host and port without a scheme") << "localhost:%1" << false;
    QTest::newRow("one slash after the scheme") << "http:/127.0.0.1:%1" << false;
    QTest::newRow("another scheme") << "ftp://127.0.0.1:%1" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("scheme alone") << "http://" << false;
}

void TestWire::baseUrlCheckAgreesWithTheClient()
{
    QFETCH(QString, baseUrl);
    QFETCH(bool, reached);

    RawHttpPeer peer;
    peer.enqueue(RawHttpPeer::reply(200, "{}"));
    // arg is called only if there is a placeholder, as QString warns when it finds none to
    // replace.
    const QString address = baseUrl.contains(u'%') ? baseUrl.arg(peer.port()) : baseUrl;
    // The check and the real request below are compared with the same expected value, so a change
    // to one of them that the other does not share fails here.
    QCOMPARE(isUsableBaseUrl(address), reached);

    TConsumoAPI api;
    api.setBaseURL(address);
    api.setTipoConsulta(tGedLogin);
    QCOMPARE(api.Login(QStringLiteral("a"), QStringLiteral("b")), reached);
    // A refused address must leave the peer without any request, not merely make the sign-in fail.
    QCOMPARE(peer.requests().size(), reached ? 1 : 0);
}

void TestWire::stampAddress()
{
    // The QR code's address: a value cannot add a path segment, a query item or a fragment, and
    // any letter goes as UTF-8 escapes.
    StampFields fields;
    fields.docId = 7;
    fields.id = QStringLiteral("6f1c2b9e-1d2a");
    // Holds the characters that would change an address: slashes, "?", "=", "&" and "#", besides
    // letters outside Latin-1.
    fields.usuario = QStringLiteral("Łukasz Nguyễn/../x?y=1&z#w");
    // The template's own "?", "=" and "&" stay, while those inside the value are escaped: "/../"
    // becomes "%2F..%2F", where the dots remain but no longer form a path segment.
    QCOMPARE(expandStampAddress(
                 QStringLiteral("https://ged.example/documento/{doc_id}?copia={id}&por={usuario}"), fields),
        QStringLiteral(
            "https://ged.example/documento/7?copia=6f1c2b9e-1d2a&por=%C5%81ukasz%20Nguy%E1%BB%85n%2F.."
            "%2Fx%3Fy%3D1%26z%23w"));
    // Only letters, digits, "-", "." and "_" stay as they are: "~" too is escaped.
    QCOMPARE(percentEncodeHeaderValue(QStringLiteral("a~b-c.d_e f+")), QByteArray("a%7Eb-c.d_e%20f%2B"));
}

QTEST_GUILESS_MAIN(TestWire)
#include "tst_wire.moc"
