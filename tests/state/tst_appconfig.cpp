/*
 * Checks how loadAppConfig reads an ini file, by writing one into a temporary folder and loading
 * that folder. The loader is given the folder, finds VexloGED.ini there itself, and returns a
 * config or an error text. Tables in the _data slots drive the slots of the same name, so column
 * names and QFETCH names have to agree. The tables for [print] and [desktop] add their text to a
 * small valid file, because a missing address or passphrase is refused before the optional
 * sections could be judged by themselves.
 */
#include "AppConfig.h"
#include "TestFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Qt Test runs the private slots in the order declared here. The class lives in a .cpp, so the moc
// output has to be included at the end of the file.
class TestAppConfig : public QObject {
    Q_OBJECT
private slots:
    void load_data();
    void load();
    void missingFile();
    void printSection_data();
    void printSection();
    void exampleLoads();
    void desktopSection_data();
    void desktopSection();
};

// errorPart is compared only in refused rows, codePage and baseUrl only in rows that load, so each
// kind of row leaves the other's columns empty.
void TestAppConfig::load_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("errorPart");
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("baseUrl");

    // The passphrase in the file reads p,a;s%s\1: the characters that ini readers tend to take as
    // lists, comments or escapes must not stop the load.
    QTest::newRow("complete") << QByteArray("[service]\nBaseURL=http://h:9006\nTokenCompany=T\n"
                                            "[settings]\nPassphrase=p,a;s%s\\1\nCodePage=ISO-8859-15\n")
                              << true << QString() << "ISO-8859-15"
                              << "http://h:9006";
    QTest::newRow("default code page, BOM, CRLF, other case") << QByteArray(
        "\xEF\xBB\xBF; comment\r\n[SERVICE]\r\nbaseurl = http://h\r\n[Settings]\r\npassphrase = x\r\n")
                                                              << true << QString() << "WINDOWS-1252"
                                                              << "http://h";
    // An empty value is refused like a missing one. This file has no BaseURL either, yet the
    // message still has to mention Passphrase.
    QTest::newRow("empty passphrase")
        << QByteArray("[settings]\nPassphrase=\n") << false << "Passphrase" << QString() << QString();
    QTest::newRow("passphrase in wrong section")
        << QByteArray("[service]\nPassphrase=x\n") << false << "Passphrase" << QString() << QString();
    QTest::newRow("unknown code page") << QByteArray("[settings]\nPassphrase=x\nCodePage=NO-SUCH-PAGE\n")
                                       << false << "NO-SUCH-PAGE" << QString() << QString();
    // The code page has a known name here, so the refusal is about its character width. The rest
    // of the file is valid.
    QTest::newRow("code page of two-byte characters")
        << QByteArray("[service]\nBaseURL=http://h:9006\n[settings]\nPassphrase=x\nCodePage=UTF-16\n")
        << false << "[settings] section the CodePage \"UTF-16\"" << QString() << QString();

    // The service address: refused when no request could ever reach the service with it.
    const auto withBaseUrl = [](const QByteArray& line) {
        // Everything around the tested line is complete, so a refusal can only come from that
        // line.
        return "[service]\n" + line + "\nTokenCompany=T\n[settings]\nPassphrase=x\n";
    };
    QTest::newRow("no BaseURL") << QByteArray("[settings]\nPassphrase=x\n") << false << "BaseURL" << QString()
                                << QString();
    QTest::newRow("empty BaseURL") << withBaseUrl("BaseURL=") << false << "BaseURL" << QString() << QString();
    // Read as a URL, "host:" is itself a scheme and 9006 its path. The numeric address further
    // down has no such reading, since a scheme cannot begin with a digit.
    QTest::newRow("host and port without a scheme")
        << withBaseUrl("BaseURL=host:9006") << false << "BaseURL" << QString() << QString();
    QTest::newRow("another scheme") << withBaseUrl("BaseURL=ftp://h:9006") << false << "BaseURL" << QString()
                                    << QString();
    // With a single slash, h:9006 is part of the path and the URL has no host.
    QTest::newRow("one slash after the scheme")
        << withBaseUrl("BaseURL=http:/h:9006") << false << "BaseURL" << QString() << QString();
    QTest::newRow("scheme without a host")
        << withBaseUrl("BaseURL=https://") << false << "BaseURL" << QString() << QString();
    QTest::newRow("https") << withBaseUrl("BaseURL=https://ged.example:9006") << true << QString()
                           << "WINDOWS-1252"
                           << "https://ged.example:9006";
    // The scheme is recognised in any case, but the address is kept as written, not lowered.
    QTest::newRow("scheme in capitals")
        << withBaseUrl("BaseURL=HTTP://h:9006") << true << QString() << "WINDOWS-1252"
        << "HTTP://h:9006";
    // A bare host loads, and no scheme is added to the stored value.
    QTest::newRow("bare host") << withBaseUrl("BaseURL=ged.example") << true << QString() << "WINDOWS-1252"
                               << "ged.example";
    QTest::newRow("bare address and port")
        << withBaseUrl("BaseURL=127.0.0.1:9006") << true << QString() << "WINDOWS-1252"
        << "127.0.0.1:9006";
}

void TestAppConfig::load()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, ok);
    QFETCH(QString, errorPart);
    QFETCH(QString, codePage);
    QFETCH(QString, baseUrl);

    QTemporaryDir dir;
    writeTestFile(dir.filePath(QStringLiteral("VexloGED.ini")), ini);
    const AppConfigResult result = loadAppConfig(dir.path());
    // A failed QCOMPARE returns from the slot, so the config is read below only when there is one.
    QCOMPARE(bool(result.config), ok);
    if (ok) {
        QCOMPARE(result.config->codePage, codePage);
        QCOMPARE(result.config->baseUrl, baseUrl);
        QVERIFY(!result.config->passphrase.isEmpty());
        QVERIFY(result.error.isEmpty());
    } else {
        QVERIFY2(result.error.contains(errorPart), qPrintable(result.error));
        // The message must also tell which folder was read.
        QVERIFY(result.error.contains(dir.path()));
    }
}

// The folder stays empty, so the error must say that the file is absent and not complain about a
// key.
void TestAppConfig::missingFile()
{
    QTemporaryDir dir;
    const AppConfigResult result = loadAppConfig(dir.path());
    QVERIFY(!result.config);
    QVERIFY(result.error.contains(QStringLiteral("VexloGED.ini")));
    QVERIFY(result.error.contains(QStringLiteral("not found")));
}

// Notifications are on unless [desktop] turns them off; the same key under [print] has no effect
// and does not stop the load.
void TestAppConfig::desktopSection_data()
{
    QTest::addColumn<QByteArray>("desktop");
    QTest::addColumn<bool>("notificacoes");

    QTest::newRow("no section") << QByteArray() << true;
    QTest::newRow("turned off") << QByteArray("[desktop]\nNotificacoes=0\n") << false;
    QTest::newRow("turned off, other case") << QByteArray("[Desktop]\nnotificacoes = FALSE\n") << false;
    QTest::newRow("turned on") << QByteArray("[desktop]\nNotificacoes=1\n") << true;
    QTest::newRow("in another section") << QByteArray("[print]\nNotificacoes=0\n") << true;
}

void TestAppConfig::desktopSection()
{
    QFETCH(QByteArray, desktop);
    QFETCH(bool, notificacoes);
    QTemporaryDir dir;
    // The fixed part ends with a line feed, so the header of the added section starts on its own
    // line.
    writeTestFile(dir.filePath(QStringLiteral("VexloGED.ini")),
        "[service]\nBaseURL=http://h:9006\n[settings]\nPassphrase=x\n" + desktop);
    const AppConfigResult result = loadAppConfig(dir.path());
    QVERIFY2(result.config, qPrintable(result.error));
    QCOMPARE(result.config->notificacoes, notificacoes);
}

void TestAppConfig::printSection_data()
{
    QTest::addColumn<QByteArray>("print");
    QTest::addColumn<QString>("errorPart"); // empty: loads
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QString>("watermark");

    QTest::newRow("no section") << QByteArray() << QString() << QString() << QString();
    // The bytes are UTF-8: C3 B3 is ó, C2 BA is º, C3 93 is Ó. They are read so although the
    // file's code page is left at its default. The fields stay in braces after loading.
    QTest::newRow("example") << QByteArray(
        "[print]\nStamp=C\xC3\xB3pia n\xC2\xBA {impressao} de {cota} - {id}\n"
        "Watermark=C\xC3\x93PIA CONTROLADA\n")
                             << QString() << QStringLiteral("Cópia nº {impressao} de {cota} - {id}")
                             << QStringLiteral("CÓPIA CONTROLADA");
    // Unlike an empty Passphrase, these empty keys load and give empty texts.
    QTest::newRow("empty keys") << QByteArray("[print]\nStamp=\nWatermark=\n") << QString() << QString()
                                << QString();
    QTest::newRow("unknown field") << QByteArray("[print]\nStamp=por {usuario} em {dia}\n") << "{dia}"
                                   << QString() << QString();
    QTest::newRow("field not closed")
        << QByteArray("[print]\nStamp=por {usuario\n") << "not closed" << QString() << QString();
    // F3 is ó in WINDOWS-1252, but in UTF-8 it opens a four-byte sequence that "p" cannot
    // continue. D3 before "P" fails likewise in the next row.
    QTest::newRow("stamp not UTF-8") << QByteArray("[print]\nStamp=C\xF3pia {id}\n") << "UTF-8" << QString()
                                     << QString();
    QTest::newRow("watermark not UTF-8")
        << QByteArray("[print]\nWatermark=C\xD3PIA\n") << "Watermark" << QString() << QString();
    // The QR code's address takes the stamp's fields and must be a web address.
    QTest::newRow("QR address") << QByteArray(
        "[print]\nQR=https://ged.example/documento/{doc_id}?copia={id}\n")
                                << QString() << QString() << QString();
    QTest::newRow("QR unknown field")
        << QByteArray("[print]\nQR=https://ged.example/documento/{documento_id}\n") << "{documento_id}"
        << QString() << QString();
    QTest::newRow("QR field not closed") << QByteArray("[print]\nQR=https://ged.example/documento/{doc_id\n")
                                         << "not closed" << QString() << QString();
    // Neither this address nor the next contains "http", so the word has to come from the
    // message's own text.
    QTest::newRow("QR not a web address")
        << QByteArray("[print]\nQR=ftp://ged.example/{doc_id}\n") << "http" << QString() << QString();
    QTest::newRow("QR without a host")
        << QByteArray("[print]\nQR=documento/{doc_id}\n") << "http" << QString() << QString();
}

void TestAppConfig::printSection()
{
    QFETCH(QByteArray, print);
    QFETCH(QString, errorPart);
    QFETCH(QString, stamp);
    QFETCH(QString, watermark);

    QTemporaryDir dir;
    writeTestFile(dir.filePath(QStringLiteral("VexloGED.ini")),
        "[service]\nBaseURL=http://h:9006\n[settings]\nPassphrase=x\n" + print);
    const AppConfigResult result = loadAppConfig(dir.path());
    if (errorPart.isEmpty()) {
        QVERIFY2(result.config, qPrintable(result.error));
        QCOMPARE(result.config->stamp, stamp);
        QCOMPARE(result.config->watermark, watermark);
        // The expected QR address is not a column: the one loading row with a QR key has its
        // address repeated here. Another such row with a different address would need a column.
        QCOMPARE(result.config->qr,
            print.contains("QR=") ? QStringLiteral("https://ged.example/documento/{doc_id}?copia={id}")
                                  : QString());
    } else {
        QVERIFY(!result.config);
        // The message names the file, the section and the key.
        QVERIFY2(result.error.contains(errorPart), qPrintable(result.error));
        QVERIFY(result.error.contains(dir.path()));
        QVERIFY(result.error.contains(QStringLiteral("[print]")));
        // The expected key is worked out from the row's text. That suffices while each refused row
        // sets a single key; with several, QR would win over Stamp, and Stamp over Watermark.
        QVERIFY(result.error.contains(print.contains("QR=") ? QStringLiteral("a QR in")
                : print.contains("Stamp")                   ? QStringLiteral("Stamp")
                                                            : QStringLiteral("Watermark")));
    }
}

void TestAppConfig::exampleLoads()
{
    // The example, as the package's first configuration is made from it: a passphrase filled in.
    QFile example(QStringLiteral(VEXLO_SOURCE_DIR "/packaging/VexloGED.ini.example"));
    QVERIFY(example.open(QIODevice::ReadOnly));
    QByteArray ini = example.readAll();
    // An empty passphrase would be refused. The pattern takes in both line feeds, so it matches
    // only a whole empty Passphrase line, and with CRLF endings it would replace nothing.
    ini.replace("\nPassphrase=\n", "\nPassphrase=example\n");
    QTemporaryDir dir;
    writeTestFile(dir.filePath(QStringLiteral("VexloGED.ini")), ini);
    const AppConfigResult result = loadAppConfig(dir.path());
    QVERIFY2(result.config, qPrintable(result.error));
    // Only the start of the stamp is compared, so the rest of the example's text may change; the
    // watermark must match entirely.
    QVERIFY(result.config->stamp.startsWith(QStringLiteral("Cópia controlada nº {impressao} de {cota}")));
    QCOMPARE(result.config->watermark, QStringLiteral("CÓPIA CONTROLADA"));
}

// Loading a configuration needs no windows, so this runs on a core application without a display.
QTEST_GUILESS_MAIN(TestAppConfig)
#include "tst_appconfig.moc"
