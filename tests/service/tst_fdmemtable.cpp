/*
 * Exercises an in-memory table: how cells read as text and as integers, how edits are held back,
 * posted or cancelled, and how the cursor and closing behave. Tables come from JsonToTable, except
 * in two tests that add the fields, open the table and fill it themselves. FieldByName reads a
 * column of the current row by name, while CellText and CellBytes take a zero-based row and
 * column. RecNo counts from 1, and 0 means there is no current row. Each test builds its own
 * table, so they share no state.
 */
#include "ErrorOf.h"
#include "FDMemTable.h"
#include "JsonTable.h"
#include "VexloError.h"

#include <QTest>
#include <functional>

class TestFDMemTable : public QObject {
    Q_OBJECT
private slots:
    void asInteger_data();
    void asInteger();
    void codePageCellsOfBytesThatAreNotUtf8_data();
    void codePageCellsOfBytesThatAreNotUtf8();
    void missingColumns();
    void missingKeyInLaterRow();
    void editAndPost();
    void cancelAndWritesOutsideEdit();
    void appendBuildsTable();
    void navigation();
    void close();
};

// Raw JSON goes in, so the number 2 and the text "2" are separate rows that must read alike. The
// cell's text is checked apart from its integer, because a failed integer read must still leave
// the text as it came.
void TestFDMemTable::asInteger_data()
{
    QTest::addColumn<QString>("json"); // the value of "q"
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result"); // the integer, or the error

    const QString notValid = QStringLiteral("'%1' is not a valid integer value");
    QTest::newRow("number 2") << "2"
                              << "2"
                              << "2";
    // A number is kept as text without a needless fraction: 2.0 becomes 2 and passes the integer
    // read, while 2.5 below keeps its point and fails.
    QTest::newRow("number 2.0") << "2.0"
                                << "2"
                                << "2";
    QTest::newRow("text 2") << "\"2\""
                            << "2"
                            << "2";
    QTest::newRow("text with sign") << "\"-15\""
                                    << "-15"
                                    << "-15";
    QTest::newRow("text with plus") << "\"+3\""
                                    << "+3"
                                    << "3";
    QTest::newRow("smallest") << "-2147483648"
                              << "-2147483648"
                              << "-2147483648";
    QTest::newRow("true") << "true"
                          << "true" << notValid.arg("true");
    // Null and empty text raise the error instead of reading as 0, so a missing quota cannot be
    // taken for a quota of zero.
    QTest::newRow("null quota is not 0") << "null"
                                         << "" << notValid.arg("");
    QTest::newRow("empty text") << "\"\""
                                << "" << notValid.arg("");
    QTest::newRow("fraction") << "2.5"
                              << "2.5" << notValid.arg("2.5");
    QTest::newRow("blank before") << "\" 3\""
                                  << " 3" << notValid.arg(" 3");
    QTest::newRow("hex") << "\"0x10\""
                         << "0x10" << notValid.arg("0x10");
    QTest::newRow("sign alone") << "\"-\""
                                << "-" << notValid.arg("-");
    // One above the 32-bit maximum of 2147483647: the text keeps all ten digits and only the
    // integer read fails, with no wrap to a negative number.
    QTest::newRow("beyond 32 bits") << "2147483648"
                                    << "2147483648" << notValid.arg("2147483648");
    QTest::newRow("far beyond") << "\"99999999999999999999\""
                                << "99999999999999999999" << notValid.arg("99999999999999999999");
}

void TestFDMemTable::asInteger()
{
    QFETCH(QString, json);
    QFETCH(QString, text);
    QFETCH(QString, result);
    // The key is q and the lookup below asks for Q, so every row also depends on field names
    // matching without regard to case.
    auto table = JsonToTable(QStringLiteral(R"([{"q":%1}])").arg(json));
    auto field = table->FieldByName(QStringLiteral("Q"));
    QCOMPARE(field.AsString(), text);
    QString actual;
    try {
        actual = QString::number(field.AsInteger());
    } catch (const VexloError& error) {
        actual = error.message();
    }
    QCOMPARE(actual, result);
}

// A byte that starts no valid UTF-8 sequence is one replacement character, as QString::fromUtf8
// reads it, so that no malformed form passes for another character in the code page.
void TestFDMemTable::codePageCellsOfBytesThatAreNotUtf8_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QString>("text");

    // C3 A7 is ç and E2 82 AC is €; both exist in WINDOWS-1252, so these five bytes become two
    // characters.
    QTest::newRow("valid text") << QByteArray("a\xC3\xA7\xE2\x82\xAC") << QString::fromUtf8("aç€");
    // A lenient decoder would turn C0 AF into a slash; here each of the two bytes gives its own
    // question mark.
    QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF") << "a??";
    QTest::newRow("overlong NUL") << QByteArray("\xC0\x80") << "??";
    QTest::newRow("overlong three-byte slash") << QByteArray("\xE0\x80\xAF") << "???";
    // ED A0 80 would be the surrogate U+D800. Reading resumes at the next byte, so the z survives.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80z") << "???z";
    QTest::newRow("lead byte F5") << QByteArray("\xF5\x80\x80\x80") << "????";
    QTest::newRow("lead byte F7") << QByteArray("\xF7\xBF\xBF\xBF") << "????";
    // F4 can start a valid sequence, but F4 90 80 80 would be U+110000, one past the last code
    // point.
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << "????";
    QTest::newRow("cut short") << QByteArray("x\xE2\x82") << "x??";
    QTest::newRow("stray continuation") << QByteArray("\x80y") << "?y";
}

void TestFDMemTable::codePageCellsOfBytesThatAreNotUtf8()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QString, text);

    // The same as the decoded text gives, its replacement characters made '?' by the code page.
    QCOMPARE(QString::fromUtf8(utf8).replace(QChar(0xFFFD), u'?'), text);
    TFDMemTable table(QStringLiteral("WINDOWS-1252"));
    table.AddField(QStringLiteral("a"));
    table.Open();
    // The load runs in this order: reserve rows and bytes, start a row, fill its cells by column
    // index, finish. The cell is read only after LoadFinish.
    table.LoadReserve(1, std::size_t(utf8.size()));
    table.LoadRow();
    table.LoadUtf8(0, utf8.constData(), std::size_t(utf8.size()));
    table.LoadFinish();
    QCOMPARE(table.CellText(0, 0), text);
}

void TestFDMemTable::missingColumns()
{
    auto table = JsonToTable(QStringLiteral(R"([{"qtde_impressao":1,"permite_visualizar":"S"}])"));
    QCOMPARE(errorOf([&] { table->FieldByName(QStringLiteral("permite_sel_printer")); }),
        QStringLiteral("Field 'permite_sel_printer' not found"));
    // FindField answers with a zero-based index, or -1 where FieldByName raises an error. Part of
    // a name, such as permite, is no match.
    QCOMPARE(table->FindField(QStringLiteral("PERMITE_VISUALIZAR")), 1);
    QCOMPARE(table->FindField(QStringLiteral("permite")), -1);
}

void TestFDMemTable::missingKeyInLaterRow()
{
    // A key the second row lacks reads as empty text, so an "S" test is false and an integer read fails.
    auto table = JsonToTable(
        QStringLiteral(R"([{"permite_visualizar":"S","qtde_imp_permitida":3},{"permite_visualizar2":"S"}])"));
    // Row 2 has only the key permite_visualizar2. The first object fixed the columns, so that key
    // adds none and both known columns are null here.
    table->Next();
    QCOMPARE(table->RecNo(), 2);
    QVERIFY(table->FieldByName(QStringLiteral("permite_visualizar")).IsNull());
    QVERIFY(table->FieldByName(QStringLiteral("permite_visualizar")).AsString() != QStringLiteral("S"));
    QCOMPARE(errorOf([&] { table->FieldByName(QStringLiteral("qtde_imp_permitida")).AsInteger(); }),
        QStringLiteral("'' is not a valid integer value"));
}

void TestFDMemTable::editAndPost()
{
    // The main window raises qtde_impressao of the focused row by one after a print.
    auto table = JsonToTable(QStringLiteral(
        R"([{"id":1,"qtde_impressao":"1","assunto":"a"},{"id":2,"qtde_impressao":9,"assunto":"b"}])"));
    table->Next();
    table->Edit();
    QCOMPARE(table->State(), TDataSetState::dsEdit);
    // During an edit the field reads and writes a pending copy of the row: 9 becomes 10 there,
    // while CellText shows the stored 9 until Post.
    auto qtde = table->FieldByName(QStringLiteral("QTDE_IMPRESSAO"));
    qtde.setAsInteger(qtde.AsInteger() + 1);
    QCOMPARE(qtde.AsInteger(), 10);
    QCOMPARE(table->CellText(1, 1), QStringLiteral("9")); // not posted yet
    table->Post();
    QCOMPARE(table->State(), TDataSetState::dsBrowse);
    QCOMPARE(table->RecNo(), 2);
    QCOMPARE(table->CellText(1, 1), QStringLiteral("10"));
    // The neighbouring row and the other column must come through the post unchanged.
    QCOMPARE(table->CellText(0, 1), QStringLiteral("1"));
    QCOMPARE(table->CellText(1, 2), QStringLiteral("b"));
    QCOMPARE(table->CellText(0, 2), QStringLiteral("a"));
}

void TestFDMemTable::cancelAndWritesOutsideEdit()
{
    auto table = JsonToTable(QStringLiteral(R"([{"q":"1"}])"));
    auto q = table->FieldByName(QStringLiteral("q"));
    QCOMPARE(errorOf([&] { q.setAsInteger(5); }), QStringLiteral("The table is not in edit or insert mode"));
    table->Edit();
    q.setAsInteger(5);
    // Clear makes the pending cell null. Cancel then drops both changes, and the field taken
    // before the edit reads the stored 1 again.
    q.Clear();
    QVERIFY(q.IsNull());
    table->Cancel();
    QCOMPARE(q.AsInteger(), 1);
    // Moving the cursor posts an edit under way.
    table->Edit();
    // 5000 characters go in and 4096 come out, the limit of a text cell. First posts the edit even
    // though the cursor is already on the first row.
    q.setAsString(QString(5000, u'z'));
    table->First();
    QCOMPARE(table->State(), TDataSetState::dsBrowse);
    QCOMPARE(q.AsString(), QString(4096, u'z'));
}

void TestFDMemTable::appendBuildsTable()
{
    TFDMemTable table;
    table.AddField(QStringLiteral("nome"));
    table.AddField(QStringLiteral("dados"), TFieldType::ftBlob);
    QCOMPARE(errorOf([&] { table.AddField(QStringLiteral("NOME")); }),
        QStringLiteral("Duplicate field name 'NOME'"));
    QCOMPARE(
        errorOf([&] { table.Append(); }), QStringLiteral("Cannot perform this operation on a closed table"));
    table.Open();
    QCOMPARE(table.RecordCount(), 0);
    QCOMPARE(table.RecNo(), 0);
    QVERIFY(table.Eof());
    table.Append();
    table.FieldByName(QStringLiteral("nome")).setAsString(QString::fromUtf8("João"));
    // A blob column is not held to the 4096 limit of text, so all 5000 bytes must come back.
    table.FieldByName(QStringLiteral("dados")).setAsBytes(QByteArray(5000, '\x01'));
    table.Post();
    // A cancelled Append leaves no row behind, whereas one posted without values adds a row of
    // null cells. That makes two rows in the end.
    table.Append();
    table.Cancel();
    table.Append();
    table.Post();
    QCOMPARE(table.RecordCount(), 2);
    QCOMPARE(table.CellText(0, 0), QString::fromUtf8("João"));
    QCOMPARE(table.CellBytes(0, 1).size(), 5000);
    QVERIFY(table.IsNull(1, 0));
}

void TestFDMemTable::navigation()
{
    auto table = JsonToTable(QStringLiteral(R"([{"n":1},{"n":2},{"n":3}])"));
    QStringList seen;
    for (table->First(); !table->Eof(); table->Next())
        seen << table->FieldByName(QStringLiteral("n")).AsString();
    QCOMPARE(seen, QStringList({ "1", "2", "3" }));
    // The loop left the cursor at the end; setting the record number brings it back to a real row.
    table->setRecNo(2);
    QCOMPARE(table->FieldByName(QStringLiteral("n")).AsInteger(), 2);
    // From row 2 the first Prior reaches row 1. The second has nowhere to go: it stays on row 1
    // and Bof is true.
    table->Prior();
    table->Prior();
    QVERIFY(table->Bof());
    QCOMPARE(table->RecNo(), 1);
}

void TestFDMemTable::close()
{
    auto table = JsonToTable(QStringLiteral(R"([{"n":1},{"n":2}])"));
    // Closing in the middle of an edit raises nothing, and it drops the columns along with the
    // rows, so even a known field name is no longer found.
    table->Edit();
    table->Close();
    QVERIFY(!table->Active());
    QCOMPARE(table->State(), TDataSetState::dsInactive);
    QCOMPARE(table->RecordCount(), 0);
    QCOMPARE(table->FieldCount(), 0);
    QCOMPARE(
        errorOf([&] { table->FieldByName(QStringLiteral("n")); }), QStringLiteral("Field 'n' not found"));
    // Moving the cursor of a closed table does nothing and raises no error.
    table->First();
    table->Next();
    QCOMPARE(table->RecNo(), 0);
    QCOMPARE(TableToJson(*table), QStringLiteral("[]"));
}

QTEST_GUILESS_MAIN(TestFDMemTable)
#include "tst_fdmemtable.moc"
