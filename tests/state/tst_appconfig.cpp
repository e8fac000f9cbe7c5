#include "AppConfig.h"
#include "TestFolder.h"

#include <QTemporaryDir>
#include <QTest>

class TestAppConfig : public QObject {
    Q_OBJECT
private slots:
    void load_data();
    void load();
    void missingFile();
};

void TestAppConfig::load_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("errorPart");
    QTest::addColumn<QString>("codePage");

    QTest::newRow("complete") << QByteArray("[service]\nBaseURL=http://h:9006\nTokenCompany=T\n"
                                            "[settings]\nPassphrase=p,a;s%s\\1\nCodePage=ISO-8859-15\n")
                              << true << QString() << "ISO-8859-15";
    QTest::newRow("default code page, BOM, CRLF, other case")
        << QByteArray("\xEF\xBB\xBF; comment\r\n[SERVICE]\r\nbaseurl = http://h\r\n[Settings]\r\npassphrase = x\r\n")
        << true << QString() << "WINDOWS-1252";
    QTest::newRow("empty passphrase") << QByteArray("[settings]\nPassphrase=\n") << false << "Passphrase"
                                      << QString();
    QTest::newRow("passphrase in wrong section") << QByteArray("[service]\nPassphrase=x\n") << false
                                                 << "Passphrase" << QString();
    QTest::newRow("unknown code page") << QByteArray("[settings]\nPassphrase=x\nCodePage=NO-SUCH-PAGE\n") << false
                                       << "NO-SUCH-PAGE" << QString();
}

void TestAppConfig::load()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, ok);
    QFETCH(QString, errorPart);
    QFETCH(QString, codePage);

    QTemporaryDir dir;
    writeTestFile(dir.filePath(QStringLiteral("VexloGED.ini")), ini);
    const AppConfigResult result = loadAppConfig(dir.path());
    QCOMPARE(bool(result.config), ok);
    if (ok) {
        QCOMPARE(result.config->codePage, codePage);
        QVERIFY(result.config->baseUrl.startsWith(QStringLiteral("http://h")));
        QVERIFY(!result.config->passphrase.isEmpty());
        QVERIFY(result.error.isEmpty());
    } else {
        QVERIFY2(result.error.contains(errorPart), qPrintable(result.error));
        QVERIFY(result.error.contains(dir.path()));
    }
}

void TestAppConfig::missingFile()
{
    QTemporaryDir dir;
    const AppConfigResult result = loadAppConfig(dir.path());
    QVERIFY(!result.config);
    QVERIFY(result.error.contains(QStringLiteral("VexloGED.ini")));
    QVERIFY(result.error.contains(QStringLiteral("not found")));
}

QTEST_GUILESS_MAIN(TestAppConfig)
#include "tst_appconfig.moc"
