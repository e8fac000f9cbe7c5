/*
 * Checks the document service's building blocks by calling them directly and comparing each result
 * with a table row. A slot whose name ends in _data fills the table, and Qt Test then runs the
 * slot of the same name once per row, which fetches its columns by name. Query parsing, stored
 * file lookup, answer and log text and number reading are plain function calls, while the rule
 * function and the demo PDFs depend on one store that initTestCase opens and fills before the
 * first test. Tests that need files of their own make a temporary folder that is removed when they
 * return.
 */
#include "DecimalText.h"
#include "DocStore.h"
#include "JsonWriter.h"
#include "LogText.h"
#include "MiniPdf.h"
#include "QueryText.h"
#include "StoragePath.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <limits>

namespace fs = std::filesystem;

// The parts of the document service that the client's wire form depends on, without HTTP.
class TestDocServiceParts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void queryText_data();
    void queryText();
    void storedFile_data();
    void storedFile();
    void storedFileLinkOut();
    void ruleFunction_data();
    void ruleFunction();
    void demoPdfs_data();
    void demoPdfs();
    void pdfTextEscaping();
    void answerText_data();
    void answerText();
    void integerText_data();
    void integerText();

private:
    // Declared before the store on purpose of lifetime: members are destroyed in reverse order, so
    // the store goes first and its folder is deleted after it.
    QTemporaryDir m_demoDir;
    DocStore m_demo;
};

// Qt Test calls this once before the first test function, and a failure here stops the others from
// running. Opening comes before seeding, which fills the folder that ruleFunction and demoPdfs
// then read.
void TestDocServiceParts::initTestCase()
{
    QVERIFY(m_demoDir.isValid());
    std::string error;
    QVERIFY2(m_demo.open(m_demoDir.path().toStdString(), error), error.c_str());
    QVERIFY2(m_demo.seedDemoIfEmpty(error), error.c_str());
}

void TestDocServiceParts::queryText_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // Only the first = splits an item, so where=1=1 gives the key where and the value 1=1.
    QTest::newRow("value with =") << "/ged/generico/?entity=t&where=1=1"
                                  << "where"
                                  << "1=1";
    // The escaped blanks at both ends stay in the value: decoding must not trim.
    QTest::newRow("equals in a join") << "/ged/generico/?entity=%20a%20on%20doc.doc_id%20=%20ctrl.doc_id%20"
                                      << "entity"
                                      << " a on doc.doc_id = ctrl.doc_id ";
    // Form decoding would turn + into a blank and the expression 1+1 into 1 1.
    QTest::newRow("plus stays plus") << "/x/?fields=1+1"
                                     << "fields"
                                     << "1+1";
    QTest::newRow("escaped angle brackets") << "/x/?where=(a%20%3C%20b)%20or%20(c%3Ed)"
                                            << "where"
                                            << "(a < b) or (c>d)";
    QTest::newRow("commas and parentheses") << "/x/?fields=iif(coalesce(a,0)>0,b,c)"
                                            << "fields"
                                            << "iif(coalesce(a,0)>0,b,c)";
    // %C3%AD decodes to the two UTF-8 bytes of í, and the backslashes pass through unchanged.
    QTest::newRow("utf-8 escapes") << "/x/?nomearquivo=docs\\Pol%C3%ADticas%20internas\\a.pdf"
                                   << "nomearquivo" << QString::fromUtf8("docs\\Políticas internas\\a.pdf");
    // No two hex digits follow the %, so it stands for itself; the & after it still ends the item.
    QTest::newRow("broken escape kept") << "/x/?a=50%&b=1"
                                        << "a"
                                        << "50%";
    // The target is cut at #, so b=2 is neither an item nor part of the value of a.
    QTest::newRow("fragment cut") << "/x/?a=1#b=2"
                                  << "a"
                                  << "1";
    // A key without = is present with an empty value, which is different from a key that is
    // absent.
    QTest::newRow("item without =") << "/x/?flag&a=2"
                                    << "flag"
                                    << "";
    QTest::newRow("first of repeated key") << "/x/?a=1&a=2"
                                           << "a"
                                           << "1";
}

void TestDocServiceParts::queryText()
{
    QFETCH(QString, target);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const std::string raw = target.toStdString();
    bool found = false;
    // Three steps in a row: take the query part of the target, split it into decoded items, look
    // one up. The found flag is checked apart from the value because an empty value is a valid
    // result.
    const std::string got = queryValue(parseQueryText(queryOfTarget(raw)), key.toStdString(), &found);
    QVERIFY(found);
    QCOMPARE(QString::fromStdString(got), value);
}

// A name is served only if it leads to an existing regular file below the root; both kinds of
// slash separate folders.
void TestDocServiceParts::storedFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("served");

    QTest::newRow("backslashes") << "docs\\2026\\a.pdf" << true;
    QTest::newRow("slashes") << "docs/2026/a.pdf" << true;
    QTest::newRow("dot segment") << "docs\\.\\2026\\a.pdf" << true;
    QTest::newRow("missing file") << "docs\\2026\\b.pdf" << false;
    QTest::newRow("folder") << "docs\\2026" << false;
    QTest::newRow("parent") << "..\\secret.txt" << false;
    QTest::newRow("parent inside") << "docs\\..\\..\\secret.txt" << false;
    // This name would come back to the existing a.pdf, yet it is refused: a parent segment counts
    // by being there, not by where the path ends.
    QTest::newRow("parent that comes back") << "docs\\..\\docs\\2026\\a.pdf" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    // With the backslash read as a separator, this is an absolute path like the one in the row
    // above.
    QTest::newRow("absolute backslash") << "\\etc\\passwd" << false;
    QTest::newRow("drive letter") << "C:\\docs\\2026\\a.pdf" << false;
    // Without a slash after the colon, Windows reads this relative to the drive's current folder;
    // elsewhere C:docs is an ordinary folder name.
    QTest::newRow("drive relative") << "C:docs\\2026\\a.pdf" << false;
    QTest::newRow("empty") << "" << false;
}

void TestDocServiceParts::storedFile()
{
    QFETCH(QString, name);
    QFETCH(bool, served);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The root lies one level below the temporary folder so that secret.txt beside it really
    // exists. The parent rows are then refused for leaving the root and not because nothing is
    // there.
    const fs::path root = fs::path(dir.path().toStdString()) / "storage";
    fs::create_directories(root / "docs" / "2026");
    // The unnamed stream closes at the end of the statement, so the contents are on disk before
    // the lookup.
    std::ofstream(root / "docs" / "2026" / "a.pdf") << "%PDF";
    std::ofstream(fs::path(dir.path().toStdString()) / "secret.txt") << "secret";

    const auto path = resolveStoredFile(root, name.toStdString());
    QCOMPARE(path.has_value(), served);
    // The expected path is canonical because the temporary folder may itself be reached through a
    // link.
    if (served)
        QCOMPARE(*path, fs::canonical(root / "docs" / "2026" / "a.pdf"));
}

// These names hold no parent segment and look ordinary; only following the links shows that they
// end outside the root. link.pdf is a linked file, and up is a linked folder through which
// up\secret.txt reaches the file beside the root.
void TestDocServiceParts::storedFileLinkOut()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const fs::path base(dir.path().toStdString());
    fs::create_directories(base / "storage");
    std::ofstream(base / "secret.txt") << "secret";
    fs::create_symlink(base / "secret.txt", base / "storage" / "link.pdf");
    fs::create_directory_symlink(base, base / "storage" / "up");

    QVERIFY(!resolveStoredFile(base / "storage", "link.pdf"));
    QVERIFY(!resolveStoredFile(base / "storage", "up\\secret.txt"));
}

void TestDocServiceParts::ruleFunction_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no limit")
        << "1"
        << R"([{"qtde_impressao":0,"permite_visualizar":"S","permite_sel_printer":"S"}])";
    QTest::newRow("preview denied")
        << "4"
        << R"([{"qtde_impressao":3,"permite_visualizar":"N","permite_sel_printer":"S"}])";
    // A rule that does not exist still answers one row, with null in each column, and not an empty
    // array.
    QTest::newRow("rule 0 is none")
        << "0"
        << R"([{"qtde_impressao":null,"permite_visualizar":null,"permite_sel_printer":null}])";
    QTest::newRow("unknown rule")
        << "999"
        << R"([{"qtde_impressao":null,"permite_visualizar":null,"permite_sel_printer":null}])";
    QTest::newRow("null")
        << "null"
        << R"([{"qtde_impressao":null,"permite_visualizar":null,"permite_sel_printer":null}])";
    // The argument is evaluated before the lookup: coalesce(null,2) becomes 2, so the answer is
    // that of rule 2.
    QTest::newRow("expression")
        << "coalesce(null,2)"
        << R"([{"qtde_impressao":2,"permite_visualizar":"S","permite_sel_printer":"S"}])";
}

void TestDocServiceParts::ruleFunction()
{
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    std::string json;
    std::string error;
    // The JSON is compared as text, so the order of the columns and the difference between null, a
    // number and a string count too.
    const auto outcome = m_demo.runGenericQuery("get_regra_usuario(" + argument.toStdString() + ")",
        "qtde_impressao, permite_visualizar, permite_sel_printer", "", json, error);
    QVERIFY2(outcome == DocStore::QueryOutcome::Rows, error.c_str());
    QCOMPARE(QString::fromStdString(json), expected);
}

void TestDocServiceParts::demoPdfs_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("landscapePage"); // 0-based; -1 for none

    QTest::newRow("contract") << "Contratos/contrato-prestacao-servicos.pdf" << 3 << -1;
    QTest::newRow("contract annex") << "Contratos/contrato-anexo-i.pdf" << 2 << -1;
    QTest::newRow("invoice with a landscape page") << "Notas fiscais/nf-2026-0815.pdf" << 2 << 1;
    QTest::newRow("long manual") << "Manuais/manual-operador.pdf" << 240 << -1;
    QTest::newRow("accented folder") << QString::fromUtf8("Políticas internas/politica-seguranca.pdf") << 4
                                     << -1;
}

void TestDocServiceParts::demoPdfs()
{
    QFETCH(QString, file);
    QFETCH(int, pages);
    QFETCH(int, landscapePage);
    QPdfDocument pdf;
    QCOMPARE(pdf.load(m_demoDir.path() + "/storage/documentos/2026/" + file), QPdfDocument::Error::None);
    QCOMPARE(pdf.pageCount(), pages);
    for (int page = 0; page < pages; ++page) {
        const QSizeF size = pdf.pagePointSize(page);
        // With landscapePage at -1 the right side is false for each page, so no page may be wider
        // than tall. For the invoice, page 0 must be upright and page 1 wide.
        QCOMPARE(size.width() > size.height(), page == landscapePage);
    }
    // Reading the text back through the PDF reader also shows that á in the footer was encoded
    // correctly, as in "Página 1 de 240" for the manual.
    QVERIFY(pdf.getAllText(0).text().contains(QString::fromUtf8("Página 1 de %1").arg(pages)));
}

// Parentheses delimit a PDF string and the backslash escapes in it, so all three must be escaped
// when written; ç and ã lie outside ASCII. The text is read back by Qt's own PDF reader instead of
// comparing the bytes.
void TestDocServiceParts::pdfTextEscaping()
{
    MiniPdf writer("t");
    writer.addPage(200, 100);
    writer.text(10, 50, 10, "a (b) \\ c ção");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile out(dir.filePath("t.pdf"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    const std::string bytes = writer.toBytes();
    out.write(bytes.data(), static_cast<qint64>(bytes.size()));
    out.close();

    QPdfDocument pdf;
    QCOMPARE(pdf.load(out.fileName()), QPdfDocument::Error::None);
    // Text extraction may add line ends around the text, hence the trimming.
    QCOMPARE(pdf.getAllText(0).text().trimmed(), QString::fromUtf8("a (b) \\ c ção"));
}

// Text from the database or a request goes into answers as JSON whatever its bytes, and into
// the log without control characters.
void TestDocServiceParts::answerText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // as a JSON reader reads it back
    QTest::addColumn<QByteArray>("logged");

    // U+FFFD, the replacement character. The rows below expect one for each invalid byte, not one
    // per broken sequence.
    const QString replaced(QChar(0xFFFD));
    QTest::newRow("plain") << QByteArray("Pol\xC3\xADtica") << QString::fromUtf8("Pol\xC3\xADtica")
                           << QByteArray("Pol\xC3\xADtica");
    // The log escapes the backslash itself, as \x5C, so that a logged \x0A can only mean a line
    // feed and not those four characters in the input.
    QTest::newRow("quote, backslash, slash")
        << QByteArray(R"(a "b" \ c/d)") << QStringLiteral(R"(a "b" \ c/d)")
        << QByteArray(R"(a "b" \x5C c/d)");
    QTest::newRow("control characters")
        << QByteArray("a\nb\x01") << QStringLiteral("a\nb\x01") << QByteArray("a\\x0Ab\\x01");
    QTest::newRow("stray byte") << QByteArray("a\xFF") << "a" + replaced << QByteArray("a\\xFF");
    // C0 AF is the slash spelled in two bytes, which UTF-8 forbids; it must not come out as a
    // slash.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << replaced + replaced
                                    << QByteArray("\\xC0\\xAF");
    // These bytes would encode U+D800, half of a UTF-16 pair, which is not valid in UTF-8.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << replaced.repeated(3)
                               << QByteArray("\\xED\\xA0\\x80");
    // E2 announces three bytes but the text ends after two.
    QTest::newRow("cut short") << QByteArray("x\xE2\x82") << "x" + replaced + replaced
                               << QByteArray("x\\xE2\\x82");
    QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80") << QString::fromUtf8("\xF0\x9F\x98\x80")
                                << QByteArray("\xF0\x9F\x98\x80");
}

void TestDocServiceParts::answerText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));

    const std::string json = errorJson(view);
    QJsonParseError error;
    // The answer is parsed and not compared as text, since JSON allows several spellings of the
    // same character.
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray(json.data(), qsizetype(json.size())), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(document.object().value(QStringLiteral("error")).toString(), text);

    const std::string logged = logSafe(view);
    QTEST(QByteArray(logged.data(), qsizetype(logged.size())), "logged");
}

// The whole text must be a number within min and max, both included: 65535 passes with a maximum
// of 65535 and 65536 does not. In refused rows the value column is not looked at.
void TestDocServiceParts::integerText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qlonglong>("min");
    QTest::addColumn<qlonglong>("max");
    QTest::addColumn<bool>("read");
    QTest::addColumn<qlonglong>("value");

    const qlonglong low = std::numeric_limits<qlonglong>::min();
    const qlonglong high = std::numeric_limits<qlonglong>::max();
    QTest::newRow("id") << QByteArray("105") << low << high << true << 105LL;
    QTest::newRow("negative") << QByteArray("-3") << low << high << true << -3LL;
    QTest::newRow("largest") << QByteArray("9223372036854775807") << low << high << true << high;
    // One more than the largest 64-bit value; it must be refused and not wrap around.
    QTest::newRow("beyond 64 bits") << QByteArray("9223372036854775808") << low << high << false << 0LL;
    QTest::newRow("plus sign") << QByteArray("+5") << low << high << false << 0LL;
    QTest::newRow("blank") << QByteArray(" 5") << low << high << false << 0LL;
    QTest::newRow("trailing text") << QByteArray("5x") << low << high << false << 0LL;
    QTest::newRow("empty") << QByteArray() << low << high << false << 0LL;
    QTest::newRow("minus alone") << QByteArray("-") << low << high << false << 0LL;
    QTest::newRow("port 65535") << QByteArray("65535") << 0LL << 65535LL << true << 65535LL;
    QTest::newRow("port 65536") << QByteArray("65536") << 0LL << 65535LL << false << 0LL;
    QTest::newRow("timeout 0") << QByteArray("0") << 1LL << 3600LL << false << 0LL;
}

void TestDocServiceParts::integerText()
{
    QFETCH(QByteArray, text);
    QFETCH(qlonglong, min);
    QFETCH(qlonglong, max);
    QFETCH(bool, read);
    const auto value
        = parseDecimal(std::string_view(text.constData(), static_cast<size_t>(text.size())), min, max);
    QCOMPARE(value.has_value(), read);
    // A mismatch in the line above returns from the test, so the value is read only when there is
    // one.
    if (read)
        QTEST(qlonglong(*value), "value");
}

QTEST_MAIN(TestDocServiceParts)
#include "tst_docservice_parts.moc"
