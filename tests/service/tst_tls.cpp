/*
 * Starts a local HTTPS server with a self-signed certificate and checks that TConsumoAPI sends it
 * nothing, for a query and for a download. The failure has to look like any other lost connection
 * to the caller, and the log has to name TLS as the cause.
 */
#include "ConsumoAPI.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <httplib.h>
#include <thread>

// A TLS peer whose certificate nobody trusts must not be talked to.
class TestTls : public QObject {
    Q_OBJECT
private slots:
    void untrustedCertificateFails();
};

void TestTls::untrustedCertificateFails()
{
    QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    const int made = QProcess::execute(QStringLiteral("openssl"),
        { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
            QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
            QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-days"),
            QStringLiteral("1"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert });
    QCOMPARE(made, 0);

    httplib::SSLServer server(cert.toLocal8Bit().constData(), key.toLocal8Bit().constData());
    QVERIFY(server.is_valid());
    std::atomic<int> served { 0 };
    server.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
        ++served;
        res.set_content("[]", "application/json");
    });
    // Binding comes before the thread starts, so the port is known here.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::yield();

    // The log says that TLS is why, and what the certificate's problem is.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(
            QStringLiteral("^query failed: GET https://127\\.0\\.0\\.1:\\d+/ged/generico/ not sent: "
                           "TLS: .*certificate")));
    // Expected messages are announced before the calls, and Qt Test fails the test if one does not
    // appear.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^download failed: .* not sent: TLS: ")));
    TConsumoAPI api;
    api.setBaseURL(QStringLiteral("https://127.0.0.1:%1").arg(port));
    api.setTipoConsulta(tGedGenerico);
    const bool ok = api.Get();
    const auto stream = [&] {
        TConsumoAPI download;
        download.setBaseURL(QStringLiteral("https://127.0.0.1:%1").arg(port));
        download.setTipoConsulta(tgedDownLoad);
        return download.GetStream();
    }();
    // The thread is joined before the first check below, because a failing check returns and
    // destroying a joinable thread ends the program.
    server.stop();
    thread.join();

    QVERIFY(!ok);
    QCOMPARE(api.ResponseString(), QString());
    QVERIFY(stream);
    QCOMPARE(stream->size(), 0);
    // The handler matches any path, so 0 means that no GET got through.
    QCOMPARE(served.load(), 0);
}

QTEST_GUILESS_MAIN(TestTls)
#include "tst_tls.moc"
