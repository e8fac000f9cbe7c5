#include "ConsumoAPI.h"
#include "Log.h"
#include "RawHttpPeer.h"
#include "UrlEncoding.h"

#include <QTest>
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

// A listener that takes no connection: its backlog is filled, so a new one is never answered.
class FullBacklog {
public:
    FullBacklog()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
            || ::listen(m_listener, 0) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        m_port = ntohs(addr.sin_port);
        for (int& filler : m_fillers) {
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        }
        // The second filler's handshake stays unanswered once the first sits in the queue.
        pollfd p { m_fillers[1], POLLOUT, 0 };
        m_full = ::poll(&p, 1, 300) == 0;
    }
    ~FullBacklog()
    {
        for (const int filler : m_fillers)
            ::close(filler);
        ::close(m_listener);
    }
    FullBacklog(const FullBacklog&) = delete;
    FullBacklog& operator=(const FullBacklog&) = delete;

    bool full() const { return m_full; }
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    int m_fillers[2] = { -1, -1 };
    quint16 m_port = 0;
    bool m_full = false;
};

} // namespace

Q_DECLARE_METATYPE(TransportFailure)

// An administrator reads one line per failed request: the operation, where it went (no query,
// no credentials) and why; a request that succeeds writes nothing at the default level.
class TestRequestLog : public QObject {
    Q_OBJECT
private slots:
    void failedRequestSaysWhatWhereAndWhy_data();
    void failedRequestSaysWhatWhereAndWhy();
    void timeOutIsNamed_data();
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

void TestRequestLog::timeOutIsNamed_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("reason"); // empty: answered
    QTest::addColumn<TransportFailure>("failure");

    QTest::newRow("accepted, then silent longer than the wait limit")
        << "silent"
        << "timed out waiting for the answer" << TransportFailure::NoAnswer;
    QTest::newRow("reads the body slower than the send limit")
        << "slow reader"
        << "timed out sending the request" << TransportFailure::NoAnswer;
    // The limit is on each wait, not on the whole answer.
    QTest::newRow("answers for longer than the wait limit, never silent that long")
        << "slow writer" << QString() << TransportFailure::None;
    QTest::newRow("never takes the connection") << "full backlog"
                                                << "timed out connecting" << TransportFailure::NotSent;
}

void TestRequestLog::timeOutIsNamed()
{
    QFETCH(QString, peer);
    QFETCH(QString, reason);
    QFETCH(TransportFailure, failure);

    RawHttpPeer http;
    RawHttpPeer::Step step;
    RestRequest request;
    request.address = http.baseUrl() + QStringLiteral("/ged/generico/");
    request.timeoutMs = 1000;
    if (peer == u"silent") {
        step.answer = false;
        step.holdOpen = true;
    } else if (peer == u"slow reader") {
        step.answer = false;
        step.readPauseMs = 50;
        request.method = "POST";
        request.hasBody = true;
        request.body = QByteArray(8 * 1024 * 1024, 'x'); // more than the socket buffers hold
        request.timeoutMs = 30000;
        request.sendTimeoutMs = 1000;
    } else if (peer == u"slow writer") {
        step.reply = RawHttpPeer::reply(200, QByteArray(150, 'a')); // about 14 pieces
        step.writePauseMs = 250;
        request.timeoutMs = 2000;
    }
    http.enqueue(step);
    std::optional<FullBacklog> backlog;
    if (peer == u"full backlog") {
        backlog.emplace();
        if (!backlog->full())
            QSKIP("this system takes connections beyond a full backlog");
        request.address = QStringLiteral("http://127.0.0.1:%1/ged/generico/").arg(backlog->port());
    }

    RestClient client;
    RestResponse response;
    QCOMPARE(client.execute(request, response), reason.isEmpty());
    QCOMPARE(client.lastFailure(), failure);
    QCOMPARE(client.lastFailureReason(), reason);
    if (reason.isEmpty())
        QCOMPARE(response.body, QByteArray(150, 'a'));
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
