// A stamped print on the virtual PDF queue and through the drawing path: the stamp on every page.
#include "ErrorOf.h"
#include "PdfDocument.h"
#include "PdfDocumentPrinter.h"
#include "PdfEngineModule.h"
#include "PdfFixtures.h"
#include "PdfStamp.h"
#include "ProgramFolder.h"
#include "QueueJobs.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

const TPrintStamp Stamp { QStringLiteral("Cópia controlada nº 1 de 2 - Nota fiscal - impressa por Ana em "
                                         "01/03/2026 10:05 - 0b7e4c1a-58f2-4d0e-9c61-3a2f8e9d7b40"),
    QStringLiteral("CÓPIA CONTROLADA") };

QString tool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QByteArray document()
{
    FixturePage wide;
    wide.orientation = QPageLayout::Landscape;
    wide.lines = { { QPointF(72, 72), QStringLiteral("Second page, landscape") } };
    return makePdf({ { QPageSize(QPageSize::A4), QPageLayout::Portrait,
                         { { QPointF(72, 72), QStringLiteral("First page") } } },
        wide,
        { QPageSize(QPageSize::A4), QPageLayout::Portrait,
            { { QPointF(72, 72), QStringLiteral("Third page") } } } });
}

}

class TestPrintStamp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void onTheQueue();
    void drawn();
    void notPrepared();
};

void TestPrintStamp::initTestCase()
{
    setPDFiumDllDir(QStringLiteral(VEXLO_ENGINE_DIR));
    setProgramFolder(QStringLiteral(VEXLO_PROGRAM_DIR));
    InitPDFium();
}

void TestPrintStamp::onTheQueue()
{
    const QPrinterInfo queue = QPrinterInfo::printerInfo(QStringLiteral("VexloPDF"));
    QVERIFY2(!queue.isNull(), "run scripts/start-printer.sh first");
    QPrinter printer(queue, QPrinter::HighResolution);
    printer.setCopyCount(2);
    TPdfDocument pdf(document());
    const PdfStampResult stamped = StampPdf(pdf.bytes(), Stamp);
    QVERIFY2(stamped.ok(), qPrintable(stamped.error));
    TPdfDocumentPrinter impressora(&pdf, printer);
    impressora.SetStamp(Stamp, stamped);
    QVERIFY(impressora.Print());
    QVERIFY(impressora.JobId() > 0);
    // Both copies are made by the printer from the one stamped document.
    QCOMPARE(queueJob(impressora.JobId())["copies"].toInt(), 2);

    const QString output = waitForOutput(impressora.JobId());
    QVERIFY2(!output.isEmpty(), "the virtual printer wrote nothing");
    const auto removeOutput = qScopeGuard([&] { QFile::remove(output); });
    // Collated copies are made by the queue: every page of both copies carries the stamp.
    const QStringList pages = pdfPageTexts(output);
    QCOMPARE(pages.size(), 6);
    for (const QString& page : pages)
        QVERIFY2(page.contains(Stamp.line), qPrintable(page));
    // Text stays text: fonts, and no page turned into a picture on the way.
    QVERIFY(tool(QStringLiteral("pdffonts"), { output }).count(u'\n') > 2);
    QCOMPARE(tool(QStringLiteral("pdfimages"), { QStringLiteral("-list"), output }).count(u'\n'), 2);
}

void TestPrintStamp::drawn()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("drawn.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(output);
    printer.setResolution(150);
    TPdfDocument pdf(document());
    TPdfDocumentPrinter impressora(&pdf, printer);
    // The drawing path paints the stamp itself; it needs no stamped PDF.
    impressora.SetStamp(Stamp, {});
    QVERIFY(impressora.Print());
    const QStringList pages = pdfPageTexts(output);
    QCOMPARE(pages.size(), 3);
    for (const QString& page : pages)
        QVERIFY2(page.contains(Stamp.line), qPrintable(page));
}

void TestPrintStamp::notPrepared()
{
    QPrinter printer(QPrinterInfo::printerInfo(QStringLiteral("VexloPDF")));
    TPdfDocument pdf(makeNumberedPdf(1));
    TPdfDocumentPrinter impressora(&pdf, printer);
    impressora.SetStamp(Stamp, {});
    QVERIFY(errorOf([&] { impressora.Print(); }).contains(QStringLiteral("not prepared")));
    QCOMPARE(impressora.JobId(), 0);
}

QTEST_MAIN(TestPrintStamp)
#include "tst_printstamp.moc"
