// The document printer against the virtual PDF printer of CUPS, and its checks before a job.
#include "ErrorOf.h"
#include "PdfDocument.h"
#include "PdfDocumentPrinter.h"
#include "PdfFixtures.h"
#include "PdfiumLib.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <cups/cups.h>
#include <memory>

namespace {

// A unique_ptr calls this for non-null pointers only, so a request without an answer needs no
// check here.
struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

// The defaults mean that the server gave no such attribute. State 0 lies below the IPP job states,
// which start at 3, so waitForOutput goes on polling after a lost answer.
struct Job {
    int state = 0;
    int copies = 0;
    QString pageRanges;
    QString format;
};

Job jobAttributes(int id)
{
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    // cupsDoRequest frees the request itself, so the answer is all that needs an owner here.
    const Ipp answer(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    Job job;
    if (!answer)
        return job;
    // Attributes are looked up by name and type; one that is absent or of another type gives null
    // and leaves its default in place.
    if (ipp_attribute_t* a = ippFindAttribute(answer.get(), "job-state", IPP_TAG_ENUM))
        job.state = ippGetInteger(a, 0);
    if (ipp_attribute_t* a = ippFindAttribute(answer.get(), "copies", IPP_TAG_INTEGER))
        job.copies = ippGetInteger(a, 0);
    if (ipp_attribute_t* a = ippFindAttribute(answer.get(), "page-ranges", IPP_TAG_RANGE)) {
        // Just the first range is read: a job for 1-1,3-3 would come out as "1-1".
        int upper = 0;
        const int lower = ippGetRange(a, 0, &upper);
        job.pageRanges = QStringLiteral("%1-%2").arg(lower).arg(upper);
    }
    if (ipp_attribute_t* a = ippFindAttribute(answer.get(), "document-format-supplied", IPP_TAG_MIMETYPE))
        job.format = QString::fromUtf8(ippGetString(a, 0, nullptr));
    return job;
}

// cups-pdf writes into the job owner's home (its "Out" setting) with the job's id in the name.
QString waitForOutput(int id)
{
    const QStringList folders { QDir::homePath() + QStringLiteral("/PDF"),
        QStringLiteral("/var/spool/cups-pdf/ANONYMOUS") };
    // Job 42 gives "*job_42.pdf"; the "job_" right before the number keeps job 2 from matching
    // that file.
    const QString pattern = QStringLiteral("*job_%1.pdf").arg(id);
    // 600 rounds of 100 ms allow about a minute, plus the time of the requests. After that an
    // empty string tells the caller that no file was found.
    for (int i = 0; i < 600; ++i) {
        // Canceled, aborted and completed are the highest IPP states, so the folders are searched
        // once the job has ended, not while its file may be half written. A job that ends without
        // a file uses up the whole wait.
        if (jobAttributes(id).state >= IPP_JSTATE_CANCELED) {
            for (const QString& folder : folders) {
                const QStringList found = QDir(folder).entryList({ pattern }, QDir::Files);
                if (!found.isEmpty())
                    return QDir(folder).filePath(found.first());
            }
        }
        QTest::qWait(100);
    }
    return QString();
}

// A program that does not start gives an empty string, which the callers' counts and searches turn
// into a failed check.
QString tool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPages(const QString& file)
{
    // A line "Pages: 2" loses the six characters of its label and is trimmed to 2. Without such a
    // line the result is -1, which no row expects.
    const QString info = tool(QStringLiteral("pdfinfo"), { file });
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

}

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
};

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
    // The smaller of 4800/595 = 8.07 and 6600/842 = 7.84 is the scale. The height fills the box,
    // the width becomes 4664, and the 136 left over are split into 68 on each side.
    QTest::newRow("A4") << QSizeF(595, 842) << QRect(0, 0, 4800, 6600) << QRect(68, 0, 4664, 6600);
    // Here the width is the limit: 4800/612 = 7.84 gives a height of 6212 and a top of (6600 -
    // 6212) / 2 = 194.
    QTest::newRow("Letter") << QSizeF(612, 792) << QRect(0, 0, 4800, 6600) << QRect(0, 194, 4800, 6212);
    // Centring starts from the box's own corner: 10 + (300 - 100) / 2 = 110.
    QTest::newRow("box elsewhere") << QSizeF(100, 100) << QRect(10, 20, 300, 100) << QRect(110, 20, 100, 100);
    QTest::newRow("empty box") << QSizeF(595, 842) << QRect(0, 0, 0, 6600) << QRect();
}

void TestPrintCups::fitRect()
{
    QFETCH(QSizeF, page);
    QFETCH(QRect, box);
    QFETCH(QRect, fitted);
    QCOMPARE(FitRect(page, box), fitted);
}

void TestPrintCups::rangeChecks_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("error");
    QTest::newRow("first below 0") << 3 << -1 << 1 << "Function argument \"FromPage\" (-1) out of range";
    QTest::newRow("last below first") << 3 << 2 << 1 << "Function argument \"ToPage\" (1) out of range";
    // Page indexes start at 0, so three pages end at index 2.
    QTest::newRow("last past the end") << 3 << 0 << 3 << "Function argument \"ToPage\" (3) out of range";
    QTest::newRow("no document") << 0 << 0 << -1 << "Function argument \"ToPage\" (-1) out of range";
}

void TestPrintCups::rangeChecks()
{
    QFETCH(int, pages);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, error);
    std::unique_ptr<TPdfDocument> document;
    if (pages)
        document = std::make_unique<TPdfDocument>(makeNumberedPdf(pages));
    QPrinter printer(QPrinterInfo::printerInfo(QStringLiteral("VexloPDF")));
    TPdfDocumentPrinter impressora(document.get(), printer);
    QCOMPARE(errorOf([&] { impressora.Print(from, to); }), error);
    // A refused range must leave no job behind, so the id stays 0.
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
    // The arguments count from 0 and the job's page-ranges from 1: indexes 1 to 2 are asked of the
    // queue as "2-3".
    QTest::newRow("pages 2 to 3 of 5") << makeNumberedPdf(5) << 1 << 2 << 1 << 2 << "2-3" << false;
    QTest::newRow("two copies") << makeNumberedPdf(1) << 0 << 0 << 2 << 1 << "1-1" << false;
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
    QVERIFY2(!queue.isNull(), "run scripts/start-printer.sh first");
    QPrinter printer(queue, QPrinter::HighResolution);
    printer.setCopyCount(copies);
    TPdfDocument document(pdf);
    TPdfDocumentPrinter impressora(&document, printer);
    QVERIFY(impressora.Print(from, to));
    const int id = impressora.JobId();
    QVERIFY(id > 0);

    const Job job = jobAttributes(id);
    QCOMPARE(job.copies, copies);
    QCOMPARE(job.pageRanges, ranges);
    QCOMPARE(job.format, QStringLiteral("application/pdf"));

    const QString output = waitForOutput(id);
    QVERIFY2(!output.isEmpty(), "the virtual printer wrote nothing");
    // Set once the file is known to exist, so that a failed check further down, which returns
    // early, still removes it.
    const auto removeOutput = qScopeGuard([&] { QFile::remove(output); });
    // One copy whatever the copies: the printer makes them.
    QCOMPARE(pdfPages(output), pages);
    // Text stays text: fonts, and no page-sized pictures.
    QVERIFY(tool(QStringLiteral("pdffonts"), { output }).count(QLatin1Char('\n')) > 2);
    // Both pdffonts and pdfimages -list print two heading lines. More than two lines above means
    // at least one font; exactly two here means no picture, while a tool that failed would give 0.
    QCOMPARE(
        tool(QStringLiteral("pdfimages"), { QStringLiteral("-list"), output }).count(QLatin1Char('\n')), 2);
    // From "Page size: 595 x 842 pts" the text after the label is kept up to the line's end, so
    // wh[0] is the width, wh[1] the "x" and wh[2] the height.
    const QString size = tool(QStringLiteral("pdfinfo"), { output })
                             .section(QStringLiteral("Page size:"), 1)
                             .section('\n', 0, 0);
    const QStringList wh = size.simplified().split(' ');
    QVERIFY2(wh.size() >= 3, qPrintable(size));
    // The paper stays portrait; a landscape page is turned onto it whole, not cut.
    QVERIFY(wh[0].toDouble() < wh[2].toDouble());
    Q_UNUSED(landscape);
}

QTEST_MAIN(TestPrintCups)
#include "tst_printcups.moc"
