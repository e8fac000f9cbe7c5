/*
 * Checks conversion between Qt strings and legacy code pages in both directions, plus the lookups
 * that say whether a page is known and whether it uses one byte per character. Each _data slot
 * builds the rows for the slot it is named after, which runs once per row. Expected bytes are
 * written out by hand, so encoding and decoding are judged separately and not only against each
 * other.
 */
#include "CodePage.h"

#include <QTest>

class TestCodePage : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void decodeCharset();
    void eightBit_data();
    void eightBit();
};

void TestCodePage::roundTrip_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("back");

    QTest::newRow("ascii") << "WINDOWS-1252" << "abc" << QByteArray("abc") << "abc";
    // In WINDOWS-1252 ç is E7, ã is E3 and € is 80, so four characters give four bytes. The "o"
    // can follow \xE3 directly because it is not a hex digit and ends the escape.
    QTest::newRow("latin letters and euro") << "WINDOWS-1252" << QString::fromUtf8("ção€")
                                            << QByteArray("\xE7\xE3o\x80") << QString::fromUtf8("ção€");
    QTest::newRow("unrepresentable becomes ?") << "WINDOWS-1252" << QString::fromUtf8("a\u4E2Db")
                                               << QByteArray("a?b") << "a?b";
    QTest::newRow("surrogate pair is one ?") << "WINDOWS-1252" << QString::fromUtf8("x\U0001F600y")
                                             << QByteArray("x?y") << "x?y";
    // Byte 81 has no character in this page, so it decodes to "?". The empty text marks the row as
    // decode-only.
    QTest::newRow("byte the page lacks") << "WINDOWS-1252" << QString() << QByteArray("a\x81") << "a?";
}

void TestCodePage::roundTrip()
{
    QFETCH(QString, codePage);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, back);
    if (!text.isEmpty())
        QCOMPARE(toCodePage(text, codePage), bytes);
    QCOMPARE(fromCodePage(bytes, codePage), back);
}

void TestCodePage::decodeCharset()
{
    bool ok = false;
    // The leading :: is needed, since the slot has the same name and would hide the free function.
    QCOMPARE(::decodeCharset("\xE9t\xE9", "iso-8859-1", &ok), QString::fromUtf8("été"));
    QVERIFY(ok);
    QCOMPARE(::decodeCharset("\xC3\xA9", "", &ok), QString::fromUtf8("é"));
    QCOMPARE(::decodeCharset("\x80", "windows-1252", &ok), QString::fromUtf8("€"));
    ::decodeCharset("x", "no-such-charset", &ok);
    QVERIFY(!ok);
    QVERIFY(isKnownCodePage(QStringLiteral("WINDOWS-1252")));
    QVERIFY(!isKnownCodePage(QStringLiteral("NO-SUCH-PAGE")));
}

void TestCodePage::eightBit_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<bool>("eightBit");

    // WINDOWS-1252 leaves five bytes undefined and is still one byte per character.
    for (const char* page : { "WINDOWS-1252", "ISO-8859-15", "CP850", "KOI8-R" })
        QTest::newRow(page) << QString::fromLatin1(page) << true;
    for (const char* page : { "UTF-8", "UTF-16", "UTF-32", "SHIFT_JIS", "GBK", "BIG5", "ISO-2022-JP" })
        QTest::newRow(page) << QString::fromLatin1(page) << false;
    // An unknown page answers false rather than failing.
    QTest::newRow("unknown") << "NO-SUCH-PAGE" << false;
}

void TestCodePage::eightBit()
{
    QFETCH(QString, codePage);
    QFETCH(bool, eightBit);
    QCOMPARE(isEightBitCodePage(codePage), eightBit);
}

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
