/*
 * Puts the running service under load and malformed input through raw sockets, and checks that
 * each request is cut off with the right status while honestQuery() still gets its rows.
 * connectRaw, sendAll, floodUntilAnswered and readAnswer carry the raw side, and rawRequest
 * supplies a head with valid tokens, so a refusal comes from the limit under test. The slots share
 * m_service, started with a short request timeout; signInFlood starts its own, because it gets Ana
 * locked out.
 */
#include "ConsumoAPI.h"
#include "DocService.h"
#include "SignInToken.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <memory>
#include <vector>

namespace {

// Long enough for the rounds in slowClients to finish before it expires, short enough to keep the
// run quick.
constexpr int kRequestTimeoutSeconds = 2;

QString percentEncoded(const QString& text)
{
    // Needed because the SQL texts hold percent signs, commas and bars: "a, b" becomes a%2C%20b
    // and the percent sign of a printf format becomes %25.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// A connection that speaks raw bytes to the service, from a chosen loopback address.
std::unique_ptr<QTcpSocket> connectRaw(
    const QString& baseUrl, const QString& from = QStringLiteral("127.0.0.1"))
{
    auto socket = std::make_unique<QTcpSocket>();
    if (!socket->bind(QHostAddress(from), 0))
        return nullptr;
    socket->connectToHost(QHostAddress::LocalHost, quint16(QUrl(baseUrl).port()));
    if (!socket->waitForConnected(5000))
        return nullptr;
    return socket;
}

void sendAll(QTcpSocket& socket, const QByteArray& bytes)
{
    socket.write(bytes);
    // Ends quietly when the service hangs up or takes nothing for 5 seconds. A service that
    // refuses early may do just that, so the tests judge the answer and not the sending.
    while (socket.bytesToWrite() > 0 && socket.state() == QAbstractSocket::ConnectedState) {
        if (!socket.waitForBytesWritten(5000))
            break;
    }
}

// Writes PIECE again and again, at most TIMES times, until the service answers or hangs up.
void floodUntilAnswered(QTcpSocket& socket, const QByteArray& piece, int times)
{
    for (int i = 0;
         i < times && socket.state() == QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0;
         ++i) {
        socket.write(piece);
        socket.waitForBytesWritten(1000);
        // No event loop runs here, so this zero wait polls for an answer. Stopping at the first
        // bytes matters, since writing on to a closed connection can reset it and lose the answer.
        socket.waitForReadyRead(0);
    }
}

// Everything the service sends until it closes the connection (or the time is up).
QByteArray readAnswer(QTcpSocket& socket, int timeoutMs = 15000)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray answer;
    // The end of the answer is the closing of the connection. One that stays open costs the whole
    // timeout and then returns what has arrived. The last readAll() below collects bytes that came
    // together with the close.
    while (timer.elapsed() < timeoutMs && socket.state() == QAbstractSocket::ConnectedState) {
        socket.waitForReadyRead(200);
        answer += socket.readAll();
    }
    return answer + socket.readAll();
}

int statusOf(const QByteArray& answer)
{
    // "HTTP/1.1 " has 9 characters, so the three from position 9 are the status: 408 in "HTTP/1.1
    // 408 ...". An empty or foreign answer gives 0, which matches no expected status.
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
}

// The resident memory of the service that serves this data folder, in bytes.
qint64 serviceResidentBytes(const QString& dataDir)
{
    // Linux separates the arguments in cmdline with zero bytes. The explicit length 7 keeps the
    // one after --data, and the one at the end stops a folder from matching a longer path that
    // begins the same way.
    const QByteArray needle = QByteArray("--data\0", 7) + QFile::encodeName(dataDir) + '\0';
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile cmdline("/proc/" + pid + "/cmdline");
        if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains(needle))
            continue;
        QFile status("/proc/" + pid + "/status");
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        // VmRSS is given in kB, so a line with 5120 kB yields 5120 x 1024 = 5242880 bytes. The
        // result is -1 when no process or no such line is found.
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
        }
    }
    return -1;
}

}

// Hostile clients against the real service: each attack fails while an honest client is served.
class TestDocServiceBounds : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void slowClients();
    void chunkedBody();
    void headerFlood();
    void overlongValues_data();
    void overlongValues();
    void parallelReaders();
    void streamedDownload();
    void forgedLogLine();
    void signInFlood();

private:
    // The honest client's pending-documents query; true when it got its rows.
    bool honestQuery();
    QByteArray rawRequest(
        const QByteArray& method, const QByteArray& target, const QByteArray& extraHeaders = {});

    DocServiceProcess m_service;
    QString m_ana;
};

bool TestDocServiceBounds::honestQuery()
{
    TConsumoAPI api;
    api.setBaseURL(m_service.baseUrl());
    api.setTokenCompany(m_service.companyToken());
    api.setTokenAuth(m_ana);
    api.setTipoConsulta(tGedGenerico);
    api.setParams("?entity=ged_doc_ctrl_usr&fields=id_doc_ctrl_usr&where=usuario = 1");
    // Ana owns seven control records, 101 to 107. Unlike the pending list this query has no print
    // limit, so 106 counts, 101 appears once, and the print registered by chunkedBody does not
    // change the number.
    return api.Get() && QJsonDocument::fromJson(api.ResponseString().toUtf8()).array().size() == 7;
}

// The head is left open: extraHeaders has to bring the blank line that ends it. A lone line break
// completes a request without a body, while an empty value lets headerFlood go on adding lines.
QByteArray TestDocServiceBounds::rawRequest(
    const QByteArray& method, const QByteArray& target, const QByteArray& extraHeaders)
{
    return method + ' ' + target
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\ncompanytoken: " + m_service.companyToken().toLatin1()
        + "\r\nAuthorization: Bearer " + m_ana.toLatin1() + "\r\n" + extraHeaders;
}

void TestDocServiceBounds::initTestCase()
{
    DocServiceProcess::Options options;
    options.extraArgs = QStringList { "--request-timeout", QString::number(kRequestTimeoutSeconds) };
    QVERIFY2(m_service.start(options), qPrintable(m_service.errorString()));
    m_ana = signInToken(m_service, QString::fromLatin1(DocServiceProcess::kAna));
    QVERIFY(!m_ana.isEmpty());
}

void TestDocServiceBounds::slowClients()
{
    // Each sends its head a byte at a time and would never finish.
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int i = 0; i < 12; ++i) {
        slow.push_back(connectRaw(m_service.baseUrl()));
        QVERIFY(slow.back());
        sendAll(*slow.back(), "GET /ged/generico/?entity=x HTTP/1.1\r\n");
    }
    // Three rounds of 300 ms take about a second, within the timeout of 2 seconds, so the honest
    // queries run while the twelve unfinished requests are still pending.
    for (int round = 0; round < 3; ++round) {
        for (auto& s : slow)
            sendAll(*s, "X");
        QVERIFY(honestQuery());
        QTest::qWait(300);
    }
    for (auto& s : slow) {
        const QByteArray answer = readAnswer(*s);
        QCOMPARE(statusOf(answer), 408);
        // Shows that the service closed the connection itself and that readAnswer did not merely
        // run out of time.
        QCOMPARE(s->state(), QAbstractSocket::UnconnectedState);
    }
    QVERIFY(honestQuery());
}

void TestDocServiceBounds::chunkedBody()
{
    auto countOf105 = [this] {
        TConsumoAPI api;
        api.setBaseURL(m_service.baseUrl());
        api.setTokenCompany(m_service.companyToken());
        api.setTokenAuth(m_ana);
        api.setTipoConsulta(tGedGenerico);
        api.setParams("?entity=ged_doc_ctrl_usr&fields=qtde_impressao&where=id_doc_ctrl_usr = 105");
        return api.Get() ? QJsonDocument::fromJson(api.ResponseString().toUtf8())[0]["qtde_impressao"].toInt()
                         : -1;
    };
    const int before = countOf105();
    QVERIFY(before >= 0);

    // 4 MiB in chunks, sent until the service answers; it must stop reading at its limit.
    auto flood = connectRaw(m_service.baseUrl());
    QVERIFY(flood);
    sendAll(*flood,
        rawRequest("POST", "/ged/adicionaimpressaodocumento/?id=105", "Transfer-Encoding: chunked\r\n\r\n"));
    // Chunk sizes are hexadecimal: 4000 announces 0x4000 = 16384 bytes, and 256 such chunks make
    // the 4 MiB.
    const QByteArray chunk = "4000\r\n" + QByteArray(0x4000, 'x') + "\r\n";
    floodUntilAnswered(*flood, chunk, 256);
    QCOMPARE(statusOf(readAnswer(*flood)), 413);
    // The record in the address is valid, so an unchanged count shows that nothing is registered
    // before the body has been accepted.
    QCOMPARE(countOf105(), before);

    // A small chunked body is still taken.
    auto small = connectRaw(m_service.baseUrl());
    QVERIFY(small);
    sendAll(*small,
        rawRequest("POST", "/ged/adicionaimpressaodocumento/?id=105", "Transfer-Encoding: chunked\r\n\r\n")
            + "2\r\n{}\r\n0\r\n\r\n");
    QCOMPARE(statusOf(readAnswer(*small)), 200);
    QCOMPARE(countOf105(), before + 1);
}

void TestDocServiceBounds::headerFlood()
{
    auto flood = connectRaw(m_service.baseUrl());
    QVERIFY(flood);
    sendAll(*flood, rawRequest("GET", "/ged/generico/?entity=ged_categorias"));
    // Each line has 22 bytes, so a piece has 22,000 and the flood ends at 2.2 MB if no answer
    // comes.
    const QByteArray lines = QByteArray("X-Filler: 0123456789\r\n").repeated(1000);
    floodUntilAnswered(*flood, lines, 100);
    QCOMPARE(statusOf(readAnswer(*flood)), 431);

    // One long header line is bounded the same way.
    auto longLine = connectRaw(m_service.baseUrl());
    QVERIFY(longLine);
    // The line has no end, so the service has to count the bytes of an unfinished line too.
    sendAll(*longLine,
        rawRequest("GET", "/ged/generico/?entity=ged_categorias", "X-Long: " + QByteArray(100000, 'a')));
    QCOMPARE(statusOf(readAnswer(*longLine)), 431);
    QVERIFY(honestQuery());
}

// In the instr row a million a's followed by b never match, and a naive search needs about a
// million comparisons at each of a million positions. The concatenation joins two halves of 40,000
// to 80,000 characters. The wide columns would add up to 64 x 16,000,000, about a gigabyte, and
// the last row asks for 65 columns, one more than that.
void TestDocServiceBounds::overlongValues_data()
{
    QTest::addColumn<QString>("fields");

    QTest::newRow("instr over two long strings")
        << "instr(printf('%.*c', 2000000, 'a'), printf('%.*c', 1000000, 'a') || 'b')";
    QTest::newRow("a long concatenation") << "printf('%.*c', 40000, 'a') || printf('%.*c', 40000, 'a')";
    QTest::newRow("many wide columns")
        << QStringList(64, "zeroblob(0) || printf('%.*c', 16000000, 'a')").join(',');
    QTest::newRow("a long group") << "group_concat(printf('%.*c', 30000, 'a'))";
    QTest::newRow("too many columns") << QStringList(65, "1").join(',');
}

void TestDocServiceBounds::overlongValues()
{
    QFETCH(QString, fields);
    TConsumoAPI api;
    api.setBaseURL(m_service.baseUrl());
    api.setTokenCompany(m_service.companyToken());
    api.setTokenAuth(m_ana);
    api.setTipoConsulta(tGedGenerico);
    api.setParams("?entity=ged_doc_ctrl_usr&fields=" + percentEncoded(fields) + "&where=1=1");
    const bool rows = api.Get();
    // Refused outright, or answered with the oversized values made null by SQLite.
    if (rows) {
        QVERIFY2(!api.ResponseString().contains("aaaa"), qPrintable(api.ResponseString().left(200)));
    } else {
        QCOMPARE(api.Response().status, 400);
    }
    QVERIFY(honestQuery());
}

void TestDocServiceBounds::parallelReaders()
{
    // A join of twelve copies of a table: each runs until the service's query time runs out.
    QStringList copies;
    for (int i = 0; i < 12; ++i)
        copies << QStringLiteral("ged_categorias t%1").arg(i);
    const QByteArray target = "/ged/generico/?entity=" + percentEncoded(copies.join(", ")).toLatin1()
        + "&fields=count(*)&where=1=1";
    std::vector<std::unique_ptr<QTcpSocket>> heavy;
    for (int i = 0; i < 3; ++i) {
        heavy.push_back(connectRaw(m_service.baseUrl()));
        QVERIFY(heavy.back());
        sendAll(*heavy.back(), rawRequest("GET", target, "\r\n"));
    }
    // Gives the service time to begin the three heavy queries before the honest one arrives.
    QTest::qWait(200);
    QVERIFY(honestQuery());
    for (auto& h : heavy) {
        // Polls without waiting. As long as no heavy query has been answered, all three were still
        // running when the honest one got its rows.
        h->waitForReadyRead(0);
        QVERIFY2(h->bytesAvailable() == 0, "the honest query waited for the heavy ones");
    }
    for (auto& h : heavy) {
        const QByteArray answer = readAnswer(*h, 30000);
        QCOMPARE(statusOf(answer), 400);
        QVERIFY(answer.contains("took too long"));
    }
}

void TestDocServiceBounds::streamedDownload()
{
    const qint64 size = 96 * 1024 * 1024;
    const QString path = QDir(m_service.storageDir()).filePath("grande/arquivo.bin");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Sets the length without writing 96 MiB of data.
    QVERIFY(file.resize(size));
    file.close();

    const qint64 before = serviceResidentBytes(m_service.dataDir());
    QVERIFY(before > 0);
    // Two clients that take only the start of the file for now.
    std::vector<std::unique_ptr<QTcpSocket>> readers;
    for (int i = 0; i < 2; ++i) {
        readers.push_back(connectRaw(m_service.baseUrl()));
        QVERIFY(readers.back());
        // With a full 64 KiB buffer the socket stops reading, and the unread data backs up to the
        // service, which then has to hold it or wait.
        readers.back()->setReadBufferSize(64 * 1024);
        sendAll(*readers.back(),
            rawRequest("GET", "/fileserver/download/?nomearquivo=grande%5Carquivo.bin", "\r\n"));
        QVERIFY(readers.back()->waitForReadyRead(10000));
        QCOMPARE(statusOf(readers.back()->read(12)), 200);
    }
    QTest::qWait(500);
    const qint64 during = serviceResidentBytes(m_service.dataDir());
    // Two copies of the file in memory would add 192 MiB; the bound of half a file, 48 MiB, also
    // catches a single one.
    QVERIFY2(during - before < size / 2, qPrintable(QString::number(during - before)));
    readers.clear();

    TConsumoAPI api;
    api.setBaseURL(m_service.baseUrl());
    api.setTokenCompany(m_service.companyToken());
    api.setTokenAuth(m_ana);
    api.setTipoConsulta(tgedDownLoad);
    api.setParams("?nomearquivo=grande\\arquivo.bin");
    const std::unique_ptr<QBuffer> stream = api.GetStream();
    QVERIFY(stream);
    QCOMPARE(stream->size(), size);
}

void TestDocServiceBounds::forgedLogLine()
{
    auto forger = connectRaw(m_service.baseUrl());
    QVERIFY(forger);
    // The path decodes to a line break followed by a text that looks like a successful login
    // entry, then an escape sequence, an invalid UTF-8 pair and the control character U+009B. In
    // the log each such byte has to appear as \x and two hexadecimal digits, so that the request
    // stays on one line.
    sendAll(
        *forger, rawRequest("GET", "/ged/x%0AGET%20/ged/login%20200%201ms%0A%1B%5B2J%C3%28%C2%9B", "\r\n"));
    QCOMPARE(statusOf(readAnswer(*forger)), 404);
    QVERIFY(honestQuery());

    QFile log(QDir(m_service.dataDir()).filePath("service.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY(text.contains("GET /ged/x\\x0AGET /ged/login 200 1ms\\x0A\\x1B[2J\\xC3(\\xC2\\x9B 404 "));
    QVERIFY(!text.contains("\nGET /ged/login 200 1ms"));
    // The cast matters where char is signed: a byte from 0x80 up would be negative and fail the
    // comparison.
    for (char c : text)
        QVERIFY(static_cast<unsigned char>(c) >= 0x20 || c == '\n');
    QVERIFY(text.contains("GET /ged/generico/?entity&fields&where 200 "));
}

void TestDocServiceBounds::signInFlood()
{
    DocServiceProcess service;
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    // Sends one complete sign-in from the given address. A failed connection returns an empty
    // answer, whose status 0 fails the caller's comparison.
    auto attempt = [&service](const QString& from, const QByteArray& user, const QByteArray& password) {
        auto socket = connectRaw(service.baseUrl(), from);
        if (!socket)
            return QByteArray();
        sendAll(*socket,
            "POST /ged/login HTTP/1.1\r\nHost: 127.0.0.1\r\ncompanytoken: "
                + service.companyToken().toLatin1() + "\r\nAuthorization: Basic "
                + (user + ':' + password).toBase64() + "\r\nContent-Length: 2\r\n\r\n{}");
        return readAnswer(*socket);
    };

    // Ten wrong passwords for Ana from one address, then she is refused for a while.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(statusOf(attempt("127.0.0.2", DocServiceProcess::kAna, "wrong")), 401);
    const QByteArray limited = attempt("127.0.0.2", DocServiceProcess::kAna, "wrong");
    QCOMPARE(statusOf(limited), 429);
    // "Retry-After: " has 13 characters, and the value runs to the carriage return. A missing or
    // unreadable number becomes 0, which the range check below rejects.
    const int retryAfter = limited.mid(limited.indexOf("Retry-After: ") + 13).split('\r').first().toInt();
    QVERIFY2(retryAfter >= 1 && retryAfter <= 60, limited.constData());
    // Also with her right password and from another address: the guesses stop here.
    QCOMPARE(statusOf(attempt("127.0.0.3", DocServiceProcess::kAna, DocServiceProcess::kDemoPassword)), 429);
    // The address is limited for every user.
    QCOMPARE(
        statusOf(attempt("127.0.0.2", DocServiceProcess::kBruno, DocServiceProcess::kDemoPassword)), 429);

    // Bruno from his own address signs in, and signed-in clients are served.
    QCOMPARE(
        statusOf(attempt("127.0.0.1", DocServiceProcess::kBruno, DocServiceProcess::kDemoPassword)), 200);
    QVERIFY(honestQuery());
}

QTEST_GUILESS_MAIN(TestDocServiceBounds)
#include "tst_docservice_bounds.moc"
