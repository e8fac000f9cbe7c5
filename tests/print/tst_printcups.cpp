// The document printer against the virtual PDF printer of CUPS, and its checks before a job.
#include "ErrorOf.h"
#include "PdfDocument.h"
#include "PdfDocumentPrinter.h"
#include "PdfEngineModule.h"
#include "PdfFixtures.h"
#include "PrintChoices.h"
#include "QueueJobs.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Sends PDFs made in memory through TPdfDocumentPrinter to the CUPS queue VexloPDF and checks each
// accepted job from two sides: the attributes the queue holds for it and the PDF it writes. Print
// comes first, JobId then identifies the job, queueJob reads its attributes and waitForOutput
// gives the path of the result, which is measured with command-line PDF tools. Where a job must be
// turned down, the tests compare the error text and check that JobId is still 0. The PDF engine is
// loaded once before the tests, which share nothing else. The page fitting and the reading of
// choices from a QPrinter are checked without printing.
Q_DECLARE_METATYPE(PrintChoices)
using Attributes = QMap<QByteArray, QString>;

namespace {

// Returns standard output only, after at most 60 seconds. A program that cannot start gives an
// empty string, so a missing tool shows up as a failed comparison in the caller and not as an
// error here.
QString tool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Reads the count from the "Pages:" line of pdfinfo: mid(6) drops the label and trimmed() the
// padding, so "Pages:   5" gives 5. Without such a line the result is -1, which no expected count
// can equal.
int pdfPages(const QString& file)
{
    const QString info = tool(QStringLiteral("pdfinfo"), { file });
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

}

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row,
// so a renamed test needs its data slot renamed too.
class TestPrintCups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fitRect_data();
    void fitRect();
    void rangeChecks_data();
    void rangeChecks();
    void printsToQueue_data();
    void printsToQueue();
    void readChoices();
    void choicesReachQueue_data();
    void choicesReachQueue();
    void refusals_data();
    void refusals();
};

// Runs once before the other slots. The engine's folder has to be set before InitPDFium, and the
// engine has to be up before the first TPdfDocument is made.
void TestPrintCups::initTestCase()
{
    setPDFiumDllDir(QStringLiteral(VEXLO_ENGINE_DIR));
    InitPDFium();
}

void TestPrintCups::fitRect_data()
{
    QTest::addColumn<QSizeF>("page");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<QRect>("fitted");
    // The smaller of the two scales wins and the rest is split evenly. Here 4800/595 is 8.07 and
    // 6600/842 is 7.84, so the height fills the box, the width becomes 595 * 7.84 = 4664 and the
    // left edge (4800 - 4664) / 2 = 68. For Letter the width is the tighter side, leaving 194
    // above.
    QTest::newRow("A4") << QSizeF(595, 842) << QRect(0, 0, 4800, 6600) << QRect(68, 0, 4664, 6600);
    QTest::newRow("Letter") << QSizeF(612, 792) << QRect(0, 0, 4800, 6600) << QRect(0, 194, 4800, 6212);
    // The box's own origin is kept: the page fits at scale 1, so the left edge is 10 + (300 - 100)
    // / 2 = 110 and the top stays 20.
    QTest::newRow("box elsewhere") << QSizeF(100, 100) << QRect(10, 20, 300, 100) << QRect(110, 20, 100, 100);
    // A box without width must give a default QRect, not a rectangle of zero scale placed
    // somewhere in the box.
    QTest::newRow("empty box") << QSizeF(595, 842) << QRect(0, 0, 0, 6600) << QRect();
}

void TestPrintCups::fitRect()
{
    QFETCH(QSizeF, page);
    QFETCH(QRect, box);
    QFETCH(QRect, fitted);
    QCOMPARE(FitRect(page, box), fitted);
}

// Print(from, to) counts pages from 0 and includes both ends, so three pages allow 0 to 2 and a
// "to" of 3 is already one too far.
void TestPrintCups::rangeChecks_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("error");
    QTest::newRow("first below 0") << 3 << -1 << 1 << "Function argument \"FromPage\" (-1) out of range";
    QTest::newRow("last below first") << 3 << 2 << 1 << "Function argument \"ToPage\" (1) out of range";
    QTest::newRow("last past the end") << 3 << 0 << 3 << "Function argument \"ToPage\" (3) out of range";
    // Zero pages stands for a null document pointer. FromPage 0 passes even then, so the error has
    // to name ToPage.
    QTest::newRow("no document") << 0 << 0 << -1 << "Function argument \"ToPage\" (-1) out of range";
}

void TestPrintCups::rangeChecks()
{
    QFETCH(int, pages);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, error);
    // Stays null for the row without a document. Declared before the printer object, which holds
    // its raw pointer, so that it is destroyed after it.
    std::unique_ptr<TPdfDocument> document;
    if (pages)
        document = std::make_unique<TPdfDocument>(makeNumberedPdf(pages));
    QPrinter printer(QPrinterInfo::printerInfo(QStringLiteral("VexloPDF")));
    TPdfDocumentPrinter impressora(document.get(), printer);
    QCOMPARE(errorOf([&] { impressora.Print(from, to); }), error);
    // A job id of 0 shows that the range was rejected before anything reached the queue.
    QCOMPARE(impressora.JobId(), 0);
}

void TestPrintCups::printsToQueue_data()
{
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<bool>("landscape");
    // Zero-based pages 1 to 2 become the one-based "2-3" on the job, and two of the five pages
    // come out.
    QTest::newRow("pages 2 to 3 of 5") << makeNumberedPdf(5) << 1 << 2 << 1 << 2 << "2-3" << false;
    // One page in two copies gives two pages of output, while the range still names the single
    // page.
    QTest::newRow("two copies") << makeNumberedPdf(1) << 0 << 0 << 2 << 2 << "1-1" << false;
    FixturePage wide;
    wide.orientation = QPageLayout::Landscape;
    wide.lines = { { QPointF(72, 72), QStringLiteral("Landscape") } };
    QTest::newRow("landscape page") << makePdf({ wide }) << 0 << 0 << 1 << 1 << "1-1" << true;
}

void TestPrintCups::printsToQueue()
{
    QFETCH(QByteArray, pdf);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, copies);
    QFETCH(int, pages);
    QFETCH(QString, ranges);
    QFETCH(bool, landscape);
    const QPrinterInfo queue = QPrinterInfo::printerInfo(QStringLiteral("VexloPDF"));
    // Checked before the QPrinter is built, so a machine without the queue fails with the
    // instruction to start it.
    QVERIFY2(!queue.isNull(), "run scripts/start-printer.sh first");
    QPrinter printer(queue, QPrinter::HighResolution);
    printer.setCopyCount(copies);
    TPdfDocument document(pdf);
    TPdfDocumentPrinter impressora(&document, printer);
    QVERIFY(impressora.Print(from, to));
    const int id = impressora.JobId();
    QVERIFY(id > 0);

    const QueueJob job = queueJob(id);
    QCOMPARE(job["copies"].toInt(), copies);
    QCOMPARE(job["page-ranges"], ranges);
    QCOMPARE(job["document-format-supplied"], QStringLiteral("application/pdf"));

    const QString output = waitForOutput(id);
    QVERIFY2(!output.isEmpty(), "the virtual printer wrote nothing");
    // A failing QVERIFY or QCOMPARE returns from the function at once, so the guard is what
    // removes the queue's file on those paths as well.
    const auto removeOutput = qScopeGuard([&] { QFile::remove(output); });
    // Collated copies (the default) are made by the queue's filters for this printer.
    QCOMPARE(pdfPages(output), pages);
    // Text stays text: fonts, and no page-sized pictures.
    QVERIFY(tool(QStringLiteral("pdffonts"), { output }).count(QLatin1Char('\n')) > 2);
    // Both tools print two heading lines. More than two lines from pdffonts therefore means at
    // least one font, and exactly two from pdfimages means no picture at all.
    QCOMPARE(
        tool(QStringLiteral("pdfimages"), { QStringLiteral("-list"), output }).count(QLatin1Char('\n')), 2);
    // Keeps what follows "Page size:" up to the end of that line. Text such as "595 x 842 pts"
    // then splits into "595", "x", "842", which is why width and height are read at 0 and 2 and at
    // least three parts are required.
    const QString size = tool(QStringLiteral("pdfinfo"), { output })
                             .section(QStringLiteral("Page size:"), 1)
                             .section('\n', 0, 0);
    const QStringList wh = size.simplified().split(' ');
    QVERIFY2(wh.size() >= 3, qPrintable(size));
    // The paper stays portrait; a landscape page is turned onto it whole, not cut.
    QVERIFY(wh[0].toDouble() < wh[2].toDouble());
    Q_UNUSED(landscape);
}

// Sets the choices the way a print dialog would leave them, some through QPrinter itself and some
// as CUPS options, and checks that ReadPrintChoices merges both into one PrintChoices.
void TestPrintCups::readChoices()
{
    QPrinter printer(QPrinterInfo::printerInfo(QStringLiteral("VexloPDF")), QPrinter::HighResolution);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setPageRanges(QPageRanges::fromString(QStringLiteral("1,3-4")));
    printer.setPageOrder(QPrinter::LastPageFirst);
    printer.setCopyCount(3);
    printer.setCollateCopies(false);
    printer.setColorMode(QPrinter::GrayScale);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF()));
    SetQtCupsOption(printer, "page-set", "even");
    SetQtCupsOption(printer, "number-up", "4");
    SetQtCupsOption(printer, "number-up-layout", "btlr");
    SetQtCupsOption(printer, "job-priority", "40");
    // Empty values and the dialog's own unchecked range stay behind.
    SetQtCupsOption(printer, "job-billing", "");
    // Differs on purpose from the ranges set on the printer: were this option to win, pages would
    // read "1,3-9" and the check below would fail.
    SetQtCupsOption(printer, "page-ranges", "1,3-9");
    SetQtCupsOption(printer, "Resolution", "150dpi");

    const PrintChoices choices = ReadPrintChoices(printer);
    QCOMPARE(choices.printer, QStringLiteral("VexloPDF"));
    QVERIFY(choices.outputFile.isEmpty());
    QCOMPARE(choices.pages.toString(), QStringLiteral("1,3-4"));
    QCOMPARE(choices.pageSet, PrintChoices::PageSet::Even);
    QVERIFY(choices.reverse);
    QCOMPARE(choices.copies, 3);
    QVERIFY(!choices.collate);
    QVERIFY(choices.grayscale);
    QCOMPARE(choices.paper.id(), QPageSize::A5);
    QCOMPARE(choices.orientation, QPageLayout::Landscape);
    QCOMPARE(choices.duplex, QPrinter::DuplexNone); // the only one the virtual printer has
    QCOMPARE(choices.pagesPerSheet, 4);
    QCOMPARE(choices.pagesPerSheetLayout, QStringLiteral("btlr"));
    using Options = QList<QPair<QByteArray, QByteArray>>;
    // Options with a field of their own, such as page-set and number-up, must not be repeated
    // here. The remaining ones keep their order and spelling.
    QCOMPARE(choices.queueOptions, Options({ { "job-priority", "40" }, { "Resolution", "150dpi" } }));
    QVERIFY(choices.pageOrder(3).isEmpty()); // pages 1 and 3 of three, neither even
    // The ranges select 1, 3 and 4 of five pages, and only 4 is even.
    QCOMPARE(choices.pageOrder(5), QList<int>({ 4 }));

    // In AllPages mode the ranges set earlier no longer count; empty pages stand for the whole
    // document.
    printer.setPrintRange(QPrinter::AllPages);
    QVERIFY(ReadPrintChoices(printer).pages.isEmpty());
}

// Each row stores a copy of choices, which is then changed further for the next row. Settings
// carry over until choices is reset to PrintChoices(), so moving a row can change what it tests.
void TestPrintCups::choicesReachQueue_data()
{
    QTest::addColumn<PrintChoices>("choices");
    QTest::addColumn<Attributes>("attributes");
    QTest::addColumn<QList<int>>("printed"); // the marked pages of the output, in its order
    QTest::addColumn<QString>("paper"); // of the output

    const QString a4 = QStringLiteral("595 x 842");
    PrintChoices choices;
    choices.pages = QPageRanges::fromString(QStringLiteral("1,3-4"));
    QTest::newRow("several ranges") << choices << Attributes { { "page-ranges", "1-1,3-4" } }
                                    << QList<int> { 1, 3, 4 } << a4;
    choices.pages = QPageRanges::fromString(QStringLiteral("4-9"));
    // The document has five pages, so "4-9" must reach the queue as "4-5".
    QTest::newRow("ranges held within the document")
        << choices << Attributes { { "page-ranges", "4-5" } } << QList<int> { 4, 5 } << a4;

    choices = PrintChoices();
    choices.pageSet = PrintChoices::PageSet::Odd;
    // The empty page-ranges value expects the job to carry no range: the odd pages are left for
    // the queue to pick through page-set.
    QTest::newRow("odd pages") << choices << Attributes { { "page-ranges", "" }, { "page-set", "odd" } }
                               << QList<int> { 1, 3, 5 } << a4;
    choices.pageSet = PrintChoices::PageSet::Even;
    choices.pages = QPageRanges::fromString(QStringLiteral("2-4"));
    // Even refers to the page number in the document, giving 2 and 4. Counted by position within
    // 2-4, the second page would be 3.
    QTest::newRow("even pages of a range counted in the document")
        << choices << Attributes { { "page-set", "even" } } << QList<int> { 2, 4 } << a4;

    choices = PrintChoices();
    choices.reverse = true;
    QTest::newRow("reverse") << choices << Attributes { { "outputorder", "reverse" } }
                             << QList<int> { 5, 4, 3, 2, 1 } << a4;

    choices = PrintChoices();
    choices.pages = QPageRanges::fromString(QStringLiteral("1-2"));
    choices.copies = 2;
    QTest::newRow("collated copies") << choices
                                     << Attributes { { "copies", "2" },
                                            { "multiple-document-handling",
                                                "separate-documents-collated-copies" } }
                                     << QList<int> { 1, 2, 1, 2 } << a4;
    choices.collate = false;
    // The printer makes uncollated copies; this one makes none.
    QTest::newRow("uncollated copies")
        << choices
        << Attributes { { "copies", "2" },
               { "multiple-document-handling", "separate-documents-uncollated-copies" } }
        << QList<int> { 1, 2 } << a4;

    choices = PrintChoices();
    choices.grayscale = true;
    choices.paper = QPageSize(QPageSize::A5);
    choices.orientation = QPageLayout::Landscape;
    choices.pagesPerSheet = 2;
    choices.duplex = QPrinter::DuplexNone;
    choices.queueOptions = { { "job-priority", "40" } };
    // Zeros mean that only the number of output pages is compared, not their marks: five pages,
    // two to a sheet, make three.
    QTest::newRow("paper, orientation, pages per sheet, colour, job options")
        << choices
        << Attributes { { "print-color-mode", "monochrome" }, { "media", "iso_a5_148x210mm" },
               { "orientation-requested", "landscape" }, { "number-up", "2" }, { "sides", "one-sided" },
               { "job-priority", "40" } }
        << QList<int> { 0, 0, 0 } << QStringLiteral("421 x 595"); // A5 as the printer rounds it
}

void TestPrintCups::choicesReachQueue()
{
    QFETCH(PrintChoices, choices);
    QFETCH(Attributes, attributes);
    QFETCH(QList<int>, printed);
    QFETCH(QString, paper);
    QPrinter printer(QPrinterInfo::printerInfo(QStringLiteral("VexloPDF")), QPrinter::HighResolution);
    TPdfDocument document(makeMarkedPdf(5));
    TPdfDocumentPrinter impressora(&document, printer);
    // Print is expected to accept whatever Refusal has no objection to, so the two are checked
    // together.
    QVERIFY(impressora.Refusal(choices).isEmpty());
    QVERIFY(impressora.Print(choices));
    const int id = impressora.JobId();
    QVERIFY(id > 0);

    const QueueJob job = queueJob(id);
    // Only the attributes listed in the row are compared; others on the job are ignored.
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        QVERIFY2(job[it.key()] == it.value(),
            qPrintable(QStringLiteral("%1: %2").arg(QString::fromUtf8(it.key()), job[it.key()])));

    const QString output = waitForOutput(id);
    QVERIFY2(!output.isEmpty(), "the virtual printer wrote nothing");
    const auto removeOutput = qScopeGuard([&] { QFile::remove(output); });
    if (printed.contains(0))
        QCOMPARE(pdfPages(output), printed.size());
    else
        QCOMPARE(markedPages(output), printed);
    // The spaces match pdfinfo's column padding, and contains() leaves out the unit and paper name
    // that may follow the size.
    QVERIFY2(
        tool(QStringLiteral("pdfinfo"), { output }).contains(QStringLiteral("Page size:       ") + paper),
        qPrintable(tool(QStringLiteral("pdfinfo"), { output })));
}

// The document under test has three pages, and an empty refusal means that the choices are
// accepted. As above, choices carries over from row to row until it is reset.
void TestPrintCups::refusals_data()
{
    QTest::addColumn<PrintChoices>("choices");
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<QString>("refusal");

    PrintChoices choices;
    choices.pages = QPageRanges::fromString(QStringLiteral("7-8"));
    const QString none
        = QStringLiteral("Nenhuma página do documento (3 no total) está entre as páginas escolhidas "
                         "(%1). Escolha outras páginas.");
    QTest::newRow("pages past the end") << choices << false << none.arg(QStringLiteral("7-8"));
    // Page 2 exists but is not odd, so range and page set together leave nothing. The message then
    // names both.
    choices.pages = QPageRanges::fromString(QStringLiteral("2"));
    choices.pageSet = PrintChoices::PageSet::Odd;
    QTest::newRow("no odd page in the range")
        << choices << true << none.arg(QStringLiteral("2, só as ímpares"));
    choices = PrintChoices();
    choices.pagesPerSheet = 2;
    QTest::newRow("pages per sheet on a queue") << choices << false << QString();
    QTest::newRow("pages per sheet on a file")
        << choices << true
        << QStringLiteral("A impressão em arquivo não põe várias páginas numa folha. "
                          "Escolha uma página por folha ou uma impressora.");
    choices.pages = QPageRanges::fromString(QStringLiteral("1-2"));
    const QString wholeDocument
        = QStringLiteral("Várias páginas numa folha só se imprimem com o documento "
                         "inteiro. Escolha todas as páginas ou uma página por folha.");
    QTest::newRow("pages per sheet with a range") << choices << false << wholeDocument;
    // Covers all three pages, so it counts as the whole document although a range is set. The
    // "1-2" above leaves out page 3 and is refused.
    choices.pages = QPageRanges::fromString(QStringLiteral("1-5"));
    QTest::newRow("pages per sheet with every page") << choices << false << QString();
    // The range still covers everything, but the even pages alone are just page 2, so the document
    // is no longer whole.
    choices.pageSet = PrintChoices::PageSet::Even;
    QTest::newRow("pages per sheet with even pages") << choices << false << wholeDocument;
    choices = PrintChoices();
    choices.duplex = QPrinter::DuplexLongSide;
    QTest::newRow("both sides on a file")
        << choices << true
        << QStringLiteral(
               "A impressão em arquivo não imprime frente e verso. Escolha só a frente ou uma impressora.");
}

void TestPrintCups::refusals()
{
    QFETCH(PrintChoices, choices);
    QFETCH(bool, toFile);
    QFETCH(QString, refusal);
    QPrinter printer(QPrinterInfo::printerInfo(QStringLiteral("VexloPDF")), QPrinter::HighResolution);
    QTemporaryDir dir;
    // Giving an output file name switches the QPrinter from the queue to writing a PDF, which is
    // what the refusals for files depend on.
    if (toFile)
        printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    TPdfDocument document(makeNumberedPdf(3));
    TPdfDocumentPrinter impressora(&document, printer);
    QCOMPARE(impressora.Refusal(choices), refusal);
    // Accepted rows end here, so this test prints nothing for them.
    if (refusal.isEmpty())
        return;
    // Print must repeat the check itself with the same text, for callers that never ask Refusal,
    // and must stop before a job or a file exists.
    QCOMPARE(errorOf([&] { impressora.Print(choices); }), refusal);
    QCOMPARE(impressora.JobId(), 0);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out.pdf"))));
}

// The Q_OBJECT class is declared in this source file, so its moc output has to be included after
// it for the test to link.
QTEST_MAIN(TestPrintCups)
#include "tst_printcups.moc"
