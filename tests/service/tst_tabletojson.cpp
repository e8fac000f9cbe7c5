/*
 * Pins down the exact JSON text that appendJsonString and TableToJson produce, character by
 * character for strings and then for whole tables. Tables are built with JsonToTable, so the last
 * test also covers reading and writing together.
 */
#include "JsonTable.h"

#include <QTest>

class TestTableToJson : public QObject {
    Q_OBJECT
private slots:
    void escapes_data();
    void escapes();
    void wholeTable();
    void roundTrip();
};

void TestTableToJson::escapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("json");

    QTest::newRow("plain") << "abc"
                           << R"("abc")";
    QTest::newRow("quote, backslash, slash") << "a\"b\\c/d"
                                             << R"("a\"b\\c\/d")";
    QTest::newRow("named controls") << "\b\t\n\f\r"
                                    << R"("\b\t\n\f\r")";
    // The length is passed because the text starts with a NUL, which would otherwise end it at
    // once.
    QTest::newRow("other controls in upper-case hex")
        << QString::fromUtf16(u"\u0000\u0001\u001F", 3) << R"("\u0000\u0001\u001F")";
    QTest::newRow("delete and Latin-1 as they are")
        << QString::fromUtf16(u"\u007F\u00E9\u00FF") << QString::fromUtf16(u"\"\u007F\u00E9\u00FF\"");
    // U+20AB is the last character written as it is; the next row starts at U+20AC, the first one
    // escaped.
    QTest::newRow("below U+20AC as it is")
        << QString::fromUtf16(u"\u2030\u20AB") << QString::fromUtf16(u"\"\u2030\u20AB\"");
    QTest::newRow("from U+20AC escaped")
        << QString::fromUtf16(u"\u20AC\u2122\uFFFD\uFFFF") << R"("\u20AC\u2122\uFFFD\uFFFF")";
    // Each UTF-16 unit is escaped separately, so U+1F600 becomes D83D and DE00.
    QTest::newRow("surrogate pair as two escapes")
        << QString::fromUtf16(u"\U0001F600") << R"("\uD83D\uDE00")";
}

void TestTableToJson::escapes()
{
    QFETCH(QString, text);
    QFETCH(QString, json);
    QString out;
    appendJsonString(out, text);
    QCOMPARE(out, json);
}

void TestTableToJson::wholeTable()
{
    // Compact, one object per row, null text as null; the cursor stays where it was.
    auto table = JsonToTable(QString::fromUtf8(R"([{"ID":1,"nome":"a/b"},{"ID":"2"},{"ID":3,"nome":"€"}])"));
    // The middle row, so a cursor left at either end is noticed.
    table->setRecNo(2);
    QCOMPARE(TableToJson(*table),
        QStringLiteral(R"([{"ID":"1","nome":"a\/b"},{"ID":"2","nome":null},{"ID":"3","nome":"\u20AC"}])"));
    QCOMPARE(table->RecNo(), 2);

    TFDMemTable empty;
    // A column but no row: the result is an empty array, not an object with nulls.
    empty.AddField(QStringLiteral("a"));
    empty.Open();
    QCOMPARE(TableToJson(empty), QStringLiteral("[]"));
}

void TestTableToJson::roundTrip()
{
    // The values are strings or null because TableToJson writes numbers as strings, so a number
    // would not come back unchanged.
    const QString json
        = QString::fromUtf8(R"([{"a":"x\"\\\/","b":null,"c":"çà\t"},{"a":"","b":"7","c":"\u0001"}])");
    auto table = JsonToTable(json);
    QCOMPARE(TableToJson(*table), json);
}

QTEST_GUILESS_MAIN(TestTableToJson)
#include "tst_tabletojson.moc"
