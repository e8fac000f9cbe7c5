/*
 * Checks how a service answer in JSON becomes a table: which columns and rows arise, how values
 * turn into text or bytes, and which answers are refused. Most tests feed literal JSON to
 * JsonToTable and compare either a one-line dump of the table or single cells. The first object
 * with members settles the column names and types, and later rows are fitted to them; many
 * expected results follow from that. Refused answers raise VexloError, while an answer without any
 * data gives a closed table.
 */
#include "JsonTable.h"
#include "TableDump.h"
#include "VexloError.h"

#include <QLocale>
#include <QTest>

class TestJsonToTable : public QObject {
    Q_OBJECT
private slots:
    void conversion_data();
    void conversion();
    void failures_data();
    void failures();
    void numberText_data();
    void numberText();
    void numberTextUsesTheLocaleSeparator();
    void firstRowCurrent();
    void longValues();
    void largeObjectColumn();
    void deepNesting();
};

// In the expected dump, commas part the columns and bars part the rows, the names coming first. A
// tilde is a null cell, nothing at all is empty text, and "closed" stands for a table that was not
// opened.
void TestJsonToTable::conversion_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("table");

    QTest::newRow("empty array gives a closed table") << "[]"
                                                      << "closed";
    QTest::newRow("object without members") << "{}"
                                            << "closed";
    QTest::newRow("array of empty objects") << "[{},[],{}]"
                                            << "closed";
    QTest::newRow("single object gives one row") << R"({"a":"x","b":1})"
                                                 << "a,b|x,1";
    QTest::newRow("rows keep the answer's order") << R"([{"id":3},{"id":1},{"id":2}])"
                                                  << "id|3|1|2";
    QTest::newRow("key only the second object has is ignored") << R"([{"a":"1"},{"a":"2","b":"3"}])"
                                                               << "a|1|2";
    // The second object lacks b, so its cell is null, shown as a tilde, and not empty text.
    QTest::newRow("key the second object lacks is null") << R"([{"a":"1","b":"2"},{"a":"3"}])"
                                                         << "a,b|1,2|3,~";
    QTest::newRow("members in another order") << R"([{"a":1,"b":2},{"b":3,"a":4}])"
                                              << "a,b|1,2|4,3";
    QTest::newRow("upper-case keys kept as column names") << R"([{"ID_DOC":7,"Assunto":"x"}])"
                                                          << "ID_DOC,Assunto|7,x";
    // A later row is searched for the lower-case form of the column name first and for the exact
    // name second. Column Nome therefore takes the value of nome although Nome is there too.
    QTest::newRow("lower-case key wins over the exact name")
        << R"([{"Nome":"a"},{"Nome":"exact","nome":"lower"}])"
        << "Nome|a|lower";
    // NOME is neither nome nor Nome, so the cell is null. Matching keys of later rows is stricter
    // than FieldByName, which ignores case.
    QTest::newRow("lookup compares exactly") << R"([{"Nome":"a"},{"NOME":"other"}])"
                                             << "Nome|a|~";
    // Repeated keys are tolerated in later rows, where the first one is taken. In the object that
    // defines the columns they are an error, as the failure rows show.
    QTest::newRow("first of two equal keys wins") << R"([{"a":1},{"a":2,"a":3}])"
                                                  << "a|1|2";
    QTest::newRow("empty objects skipped") << R"([{},{"a":1},{},{"a":2}])"
                                           << "a|1|2";
    QTest::newRow("nested arrays flattened") << R"([[{"a":1}],[[{"a":2}],[]],{"a":3}])"
                                             << "a|1|2|3";
    // With exactly one column, a bare scalar becomes a row of its own. A bare null turns into the
    // text "null" here, unlike a null member value, which gives a null cell.
    QTest::newRow("scalars into a one-column table") << R"([{"a":1},5,"x",null,true,2.0])"
                                                     << "a|1|5|x|null|true|2";
    QTest::newRow("null value gives a null cell") << R"([{"a":null,"b":"y"}])"
                                                  << "a,b|~,y";
    // A nested object or array as a value is not expanded; its cell is empty text and not null.
    QTest::newRow("objects and arrays give empty text") << R"([{"a":{"k":1},"b":[1,2]}])"
                                                        << "a,b|,";
    QTest::newRow("empty string is not null") << R"([{"a":""}])"
                                              << "a|";
    QTest::newRow("booleans as text") << R"([{"a":true,"b":false}])"
                                      << "a,b|true,false";
    // Characters of the code page, € included, are kept, and so is the control character U+0001.
    // The others become one question mark each, even the emoji, which takes two UTF-16 units.
    QTest::newRow("code page: kept and replaced") << QString::fromUtf8(R"([{"a":"ação €","b":"中\u0001😀"}])")
                                                  << QString::fromUtf8("a,b|ação €,?\u0001?");
    QTest::newRow("escapes in strings") << R"([{"a":"x\"y\\z\/\n"}])"
                                        << "a|x\"y\\z/\n";
}

void TestJsonToTable::conversion()
{
    QFETCH(QString, json);
    QFETCH(QString, table);
    auto converted = JsonToTable(json);
    // An answer without data still yields a table object, so a caller tests Active and not the
    // pointer.
    QVERIFY(converted);
    QCOMPARE(dump(*converted), table);
}

// The messages are fragments: the test looks for them inside the full error text, so wording
// around them may change freely.
void TestJsonToTable::failures_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("message");

    // Column names are looked up without regard to case, so id and ID in the defining object could
    // not be told apart.
    QTest::newRow("keys equal ignoring case")
        << R"([{"id":1,"ID":2}])"
        << "The answer has the keys 'id' and 'ID', which are the same when letter case";
    QTest::newRow("equal keys") << R"({"a":1,"a":2})"
                                << "The answer has the keys 'a' and 'a'";
    // No object has come yet, so there are no columns a scalar could go into.
    QTest::newRow("scalar before any object") << "[1]"
                                              << "The answer holds a number where a row object";
    QTest::newRow("null before any object") << "[null]"
                                            << "The answer holds null where a row object";
    QTest::newRow("scalar in a two-column table")
        << R"([{"a":1,"b":2},"x"])"
        << "The answer holds a text where a row object was expected; it can go into "
           "a table of exactly one column, and this one has 2.";
    QTest::newRow("not JSON") << "<html>erro</html>"
                              << "The service's answer is not valid JSON";
    QTest::newRow("truncated") << R"([{"a":1},)"
                               << "The service's answer is not valid JSON";
    QTest::newRow("empty text") << ""
                                << "The service's answer is not valid JSON";
    QTest::newRow("bare number") << "42"
                                 << "neither a JSON object nor an array";
    QTest::newRow("bare null") << "null"
                               << "neither a JSON object nor an array";
}

void TestJsonToTable::failures()
{
    QFETCH(QString, json);
    QFETCH(QString, message);
    try {
        JsonToTable(json);
        QFAIL("no error");
    } catch (const VexloError& error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
}

// Numbers are written with at most 15 significant digits. They switch to an exponent when the
// whole part needs more than 15 digits or the value is as small as 0.00001.
void TestJsonToTable::numberText_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("text");

    QTest::newRow("integer") << "2"
                             << "2";
    QTest::newRow("decimal point zero") << "2.0"
                                        << "2";
    QTest::newRow("exponent") << "2e0"
                              << "2";
    QTest::newRow("exponent giving a whole number") << "1.5e3"
                                                    << "1500";
    QTest::newRow("negative") << "-42"
                              << "-42";
    // The sign of a negative zero is dropped.
    QTest::newRow("negative zero") << "-0.0"
                                   << "0";
    QTest::newRow("15 digits") << "999999999999999"
                               << "999999999999999";
    QTest::newRow("15 digits as float") << "123456789012345.0"
                                        << "123456789012345";
    // The sixteenth digit is rounded away: 1.234567890123456 becomes 1.23456789012346, followed by
    // E15.
    QTest::newRow("16 digits") << "1234567890123456"
                               << "1.23456789012346E15";
    // 10 to the 15 has 16 digits and gets the exponent, whereas 999999999999999 above, one less,
    // is written out.
    QTest::newRow("10 to the 15") << "1e15"
                                  << "1E15";
    QTest::newRow("fraction") << "0.5"
                              << "0.5";
    QTest::newRow("negative fraction") << "-2.25"
                                       << "-2.25";
    QTest::newRow("small") << "0.0001"
                           << "0.0001";
    QTest::newRow("smaller") << "0.00001"
                             << "1E-5";
    QTest::newRow("large with fraction") << "1.5e20"
                                         << "1.5E20";
    QTest::newRow("15 significant digits") << "0.1234567890123456789"
                                           << "0.123456789012346";
    // This is 2 to the 64, one more than an unsigned 64-bit integer holds. It is still accepted,
    // as a floating-point value rounded to 15 digits.
    QTest::newRow("beyond 64 bits") << "18446744073709551616"
                                    << "1.84467440737096E19";
}

void TestJsonToTable::numberText()
{
    QFETCH(QString, number);
    QFETCH(QString, text);
    // The number is pasted in as written, so 2, 2.0 and 2e0 reach the parser as different
    // spellings.
    auto table = JsonToTable(QStringLiteral(R"([{"qtde_impressao":%1}])").arg(number));
    QCOMPARE(table->FieldByName(QStringLiteral("qtde_impressao")).AsString(), text);
}

void TestJsonToTable::numberTextUsesTheLocaleSeparator()
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    auto table = JsonToTable(QStringLiteral(R"([{"a":0.5,"b":1.5e20,"c":2.0}])"));
    // The default locale is restored before the comparisons, because a failed one leaves the
    // function and would pass the Brazilian locale on to later tests. The cells still show commas
    // afterwards, so the text is made during conversion and not when a cell is read.
    QLocale::setDefault(before);
    QCOMPARE(table->CellText(0, 0), QStringLiteral("0,5"));
    QCOMPARE(table->CellText(0, 1), QStringLiteral("1,5E20"));
    QCOMPARE(table->CellText(0, 2), QStringLiteral("2"));
}

void TestJsonToTable::firstRowCurrent()
{
    auto table = JsonToTable(QStringLiteral(R"([{"QTDE_IMPRESSAO":2},{"QTDE_IMPRESSAO":"5"}])"));
    QVERIFY(table->Active());
    QCOMPARE(table->RecordCount(), 2);
    QCOMPARE(table->RecNo(), 1);
    QVERIFY(!table->Eof());
    // The number 2 and the text "5" both read as integers, and the column is found in any letter
    // case.
    QCOMPARE(table->FieldByName(QStringLiteral("qtde_impressao")).AsInteger(), 2);
    table->Next();
    QCOMPARE(table->FieldByName(QStringLiteral("Qtde_Impressao")).AsInteger(), 5);
}

void TestJsonToTable::longValues()
{
    // A 5000-byte value in a later row is cut to 4096 bytes of the code page; "é" is two bytes
    // of UTF-8 but one of the code page, so the cut counts code-page bytes.
    const QString ascii(5000, u'x');
    const QString accented(5000, QChar(0xE9));
    auto table
        = JsonToTable(QStringLiteral(R"([{"a":"short","b":"s"},{"a":"%1","b":"%2"}])").arg(ascii, accented));
    // The short value in the first row made this a text column; the long one in the second row
    // does not change its type and is cut instead.
    QCOMPARE(table->FieldType(0), TFieldType::ftString);
    QCOMPARE(table->CellText(1, 0), QString(4096, u'x'));
    // The 5000 letters are 10000 bytes of UTF-8. Counting those would leave 2048 letters, but 4096
    // are expected.
    QCOMPARE(table->CellBytes(1, 1), QByteArray(4096, '\xE9'));
    QCOMPARE(table->CellText(1, 1), QString(4096, QChar(0xE9)));
    // Exactly 4096 characters in the first row still make a text column.
    auto exact = JsonToTable(QStringLiteral(R"([{"a":"%1"}])").arg(QString(4096, u'y')));
    QCOMPARE(exact->FieldType(0), TFieldType::ftString);
    QCOMPARE(exact->CellText(0, 0).size(), 4096);
}

void TestJsonToTable::largeObjectColumn()
{
    // More than 4096 characters in the first object make a column of bytes taken from Base64.
    QByteArray blob(4000, '\0');
    // Since 7 is odd, the values run through all 256 bytes, zeros and invalid UTF-8 included, so
    // any treatment as text would show.
    for (int i = 0; i < blob.size(); ++i)
        blob[i] = char(i * 7);
    const QString base64 = QString::fromLatin1(blob.toBase64());
    // Guards the premise: 4000 bytes make 5336 Base64 characters, enough for a blob column.
    QVERIFY(base64.size() > 4096);
    auto table = JsonToTable(
        QStringLiteral(R"([{"file":"%1","n":1},{"file":"aGVsbG8=","n":2},{"n":3},{"file":null,"n":4}])")
            .arg(base64));
    QCOMPARE(table->FieldType(0), TFieldType::ftBlob);
    QCOMPARE(table->FieldType(1), TFieldType::ftString);
    QCOMPARE(table->CellBytes(0, 0), blob);
    // This value has only 8 characters but is decoded all the same, because the first object
    // decided the type for the whole column.
    QCOMPARE(table->CellText(1, 0), QStringLiteral("hello"));
    // A missing key and an explicit null both give a null cell in a blob column too.
    QVERIFY(table->IsNull(2, 0));
    QVERIFY(table->IsNull(3, 0));
    // Sent back as Base64 text.
    QVERIFY(TableToJson(*table).contains(QStringLiteral(R"({"file":"aGVsbG8=","n":"2"})")));
}

void TestJsonToTable::deepNesting()
{
    // A hostile answer nested a million deep fails or converts without exhausting the stack.
    const int depth = 1000000;
    // Two million brackets surround one object. A parser or a walk that called itself for each
    // level would need a million stack frames; the object must still come out as the single row.
    const QString json = QString(depth, u'[') + QStringLiteral(R"({"a":1})") + QString(depth, u']');
    auto table = JsonToTable(json);
    QCOMPARE(dump(*table), QStringLiteral("a|1"));
}

QTEST_GUILESS_MAIN(TestJsonToTable)
#include "tst_jsontotable.moc"
