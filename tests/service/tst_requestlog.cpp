#include "ConsumoAPI.h"
#include "Log.h"
#include "RawHttpPeer.h"
#include "UrlEncoding.h"

#include <QTest>
#include <memory>

namespace {

const QString kCompany = QStringLiteral("COMPANY-SECRET-TOKEN");
const QString kBearer = QStringLiteral("bearer-secret-token");

// Every message written while it lives, as "category: text".
class LogCapture {
public:
    LogCapture()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type >= QtWarningMsg)
            lines().append(QString::fromLatin1(context.category) + QStringLiteral(": ") + text);
    }

    QtMessageHandler m_previous = nullptr;
};

// A port on 127.0.0.1 that nothing listens on any more.
quint16 closedPort()
{
    RawHttpPeer peer;
    return peer.port();
}

} // namespace

// An administrator reads one line per failed request: the operation, where it went (no query,
// no credentials) and why; a request that succeeds writes nothing at the default level.
class TestRequestLog : public QObject {
    Q_OBJECT
private slots:
    void failedRequestSaysWhatWhereAndWhy_data();
    void failedRequestSaysWhatWhereAndWhy();
    void timeOutIsNamed();
    void loggableAddress_data();
    void loggableAddress();
};

void TestRequestLog::failedRequestSaysWhatWhereAndWhy_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("reply"); // empty: nothing listens; "close": closed unanswered
    QTest::addColumn<QString>("expected"); // after "<base>"; empty: no line at all

    const QByteArray ok = RawHttpPeer::reply(200, "[]", { "Content-Type: application/json" });
    QTest::newRow("query refused")
        << int(tGedGenerico) << QByteArray()
        << "vexlo.service: query failed: GET %1/ged/generico/ not sent: connection refused";
    QTest::newRow("sign-in answered 401")
        << int(tGedLogin) << RawHttpPeer::reply(401)
        << "vexlo.service: sign-in failed: POST %1/ged/login/ answered status 401";
    QTest::newRow("registration answered 503") << int(tGedAdionaImpressaoDocumento) << RawHttpPeer::reply(503)
                                               << "vexlo.service: print registration failed: POST "
                                                  "%1/ged/adicionaimpressaodocumento/ answered status 503";
    QTest::newRow("download closed unanswered")
        << int(tgedDownLoad) << QByteArray("close")
        << "vexlo.service: download failed: GET %1/fileserver/download/ "
           "no answer: connection closed without an answer";
    QTest::newRow("query answered 200") << int(tGedGenerico) << ok << QString();
}

void TestRequestLog::failedRequestSaysWhatWhereAndWhy()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, reply);
    QFETCH(QString, expected);

    std::unique_ptr<RawHttpPeer> peer;
    quint16 port = 0;
    if (reply.isEmpty()) {
        port = closedPort();
    } else {
        peer = std::make_unique<RawHttpPeer>();
        if (reply == "close") {
            RawHttpPeer::Step step;
            step.answer = false;
            peer->enqueue(step);
        } else {
            peer->enqueue(reply);
        }
        port = peer->port();
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);

    TConsumoAPI api;
    // Credentials in the address, tokens and a query with a value: none of them may be logged.
    api.setBaseURL(QStringLiteral("http://admin:pw-in-address@127.0.0.1:%1").arg(port));
    api.setTokenCompany(kCompany);
    api.setTokenAuth(kBearer);
    api.setTipoConsulta(tpDados(kind));
    api.setParams(QStringLiteral("?nomearquivo=secret-file&id=77"));
    {
        LogCapture capture;
        if (kind == tGedLogin)
            api.Login(QStringLiteral("user@example"), QStringLiteral("user-password"));
        else if (kind == tGedAdionaImpressaoDocumento)
            api.Post(QStringLiteral("{}"));
        else if (kind == tgedDownLoad)
            api.GetStream();
        else
            api.Get();
    }
    const QStringList lines = LogCapture::lines();
    if (expected.isEmpty()) {
        QCOMPARE(lines, QStringList());
        return;
    }
    QCOMPARE(lines, QStringList { expected.arg(base) });
    for (const QString& secret :
        { QStringLiteral("pw-in-address"), QStringLiteral("admin"), kCompany, kBearer,
            QStringLiteral("user-password"), QStringLiteral("user@example"), QStringLiteral("secret-file") })
        QVERIFY2(!lines.first().contains(secret), qPrintable(secret));
}

void TestRequestLog::timeOutIsNamed()
{
    RawHttpPeer peer;
    RawHttpPeer::Step step;
    step.answer = false;
    step.holdOpen = true;
    peer.enqueue(step);

    RestClient client;
    RestRequest request;
    request.address = peer.baseUrl() + QStringLiteral("/ged/generico/");
    request.timeoutMs = 1000;
    RestResponse response;
    QVERIFY(!client.execute(request, response));
    QCOMPARE(client.lastFailure(), TransportFailure::NoAnswer);
    QCOMPARE(client.lastFailureReason(), QStringLiteral("timed out"));
}

void TestRequestLog::loggableAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("logged");

    QTest::newRow("query and fragment dropped") << "http://h:9006/ged/generico/?entity=a b&where=x#top"
                                                << "http://h:9006/ged/generico/";
    QTest::newRow("credentials dropped") << "https://user:pass@h/ged/login"
                                         << "https://h/ged/login";
    QTest::newRow("an @ in the path stays") << "http://h/a@b/c?x=1"
                                            << "http://h/a@b/c";
    QTest::newRow("path as on the wire") << "http://h/pasta ó/doc"
                                         << "http://h/pasta%20%C3%B3/doc";
    QTest::newRow("bare origin") << "http://h:1"
                                 << "http://h:1/";
    QTest::newRow("no scheme, query dropped") << "h/x?y=secret"
                                              << "h/x";
}

void TestRequestLog::loggableAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, logged);
    QCOMPARE(::loggableAddress(address), logged);
}

QTEST_GUILESS_MAIN(TestRequestLog)
#include "tst_requestlog.moc"
