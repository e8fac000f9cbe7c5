// A stamped print on the virtual PDF queue and through the drawing path: the stamp on every page.
#include "ErrorOf.h"
#include "PdfDocument.h"
#include "PdfDocumentPrinter.h"
#include "PdfEngineModule.h"
#include "PdfFixtures.h"
#include "PdfStamp.h"
#include "ProgramFolder.h"
#include "QueueJobs.h"

#include <QDir>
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

// The text of each page of the stamped job as it is handed to the queue.
QStringList jobPageTexts(QByteArrayView original, const PdfStampResult& stamped)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("job.pdf")));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    for (const QByteArrayView piece : stamped.pieces(original))
        file.write(piece.data(), piece.size());
    file.close();
    return pdfPageTexts(file.fileName());
}

// The codes zbarimg reads on each page of the PDF, rendered as a printer's filter renders it.
QStringList decodedPages(const QString& path)
{
    QTemporaryDir dir;
    tool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), path,
            dir.filePath(QStringLiteral("page")) });
    QStringList codes;
    for (const QString& name :
        QDir(dir.path()).entryList({ QStringLiteral("page-*.png") }, QDir::Files, QDir::Name))
        codes.append(tool(QStringLiteral("zbarimg"),
            { QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                QStringLiteral("-Sqrcode.enable"), dir.filePath(name) })
                         .trimmed());
    return codes;
}
}

class TestPrintStamp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void onTheQueue();
    void drawn();
    void notPrepared();
    void qrCode();
    void qrTooLong();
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

    // The job's every page carries the stamp as text.
    const QStringList job = jobPageTexts(pdf.bytes(), stamped);
    QCOMPARE(job.size(), 3);
    for (const QString& page : job)
        QVERIFY2(page.contains(Stamp.line), qPrintable(page));

    // Collated copies are made by the queue. (Its filters turn the embedded fonts into fonts of
    // their own, without the map back to the text.)
    const QString output = waitForOutput(impressora.JobId());
    QVERIFY2(!output.isEmpty(), "the virtual printer wrote nothing");
    const auto removeOutput = qScopeGuard([&] { QFile::remove(output); });
    QCOMPARE(pdfPageTexts(output).size(), 6);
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
    // The drawing path paints the stamp itself, code included; it needs no stamped PDF.
    TPrintStamp stamp = Stamp;
    stamp.qr = QStringLiteral("https://ged.example/documento/4711?copia=0b7e4c1a");
    impressora.SetStamp(stamp, {});
    QVERIFY(impressora.Print());
    const QStringList pages = pdfPageTexts(output);
    QCOMPARE(pages.size(), 3);
    for (const QString& page : pages)
        QVERIFY2(page.contains(Stamp.line), qPrintable(page));
    QCOMPARE(decodedPages(output), QStringList(3, stamp.qr));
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

void TestPrintStamp::qrCode()
{
    const QPrinterInfo queue = QPrinterInfo::printerInfo(QStringLiteral("VexloPDF"));
    QVERIFY2(!queue.isNull(), "run scripts/start-printer.sh first");
    QPrinter printer(queue, QPrinter::HighResolution);
    printer.setCopyCount(2);
    // Portrait, landscape, and a portrait page turned a quarter by its /Rotate.
    const QByteArray original = runQpdf(document(), { QStringLiteral("--rotate=+90:3") });
    TPdfDocument pdf(original);
    TPrintStamp stamp = Stamp;
    stamp.qr = QStringLiteral("https://ged.example/documento/4711?copia=0b7e4c1a-58f2-4d0e-9c61-3a2f8e9d7b40"
                              "&por=%C5%81ukasz%20Nguy%E1%BB%85n");
    TPdfDocumentPrinter impressora(&pdf, printer);
    impressora.PrepareStamp(stamp);
    QVERIFY(impressora.Print());
    QVERIFY(impressora.JobId() > 0);
    QCOMPARE(queueJob(impressora.JobId())["copies"].toInt(), 2);

    const QString output = waitForOutput(impressora.JobId());
    QVERIFY2(!output.isEmpty(), "the virtual printer wrote nothing");
    const auto removeOutput = qScopeGuard([&] { QFile::remove(output); });
    // Every page of both copies carries the code, whichever way it is turned.
    const QStringList codes = decodedPages(output);
    QCOMPARE(codes.size(), 6);
    for (const QString& code : codes)
        QCOMPARE(code, stamp.qr);
    // Squares, not a picture.
    QCOMPARE(tool(QStringLiteral("pdfimages"), { QStringLiteral("-list"), output }).count(u'\n'), 2);

    // What the queue got: the document, then an update of a few kilobytes.
    const PdfStampResult stamped = StampPdf(original, stamp);
    QVERIFY2(stamped.ok(), qPrintable(stamped.error));
    QVERIFY(stamped.appended);
    // The line stays whole beside the code.
    for (const QString& page : jobPageTexts(original, stamped))
        QVERIFY2(page.contains(Stamp.line), qPrintable(page));
    QVERIFY2(stamped.pdf.size() <= original.size() / 20 + 60 * 1024,
        qPrintable(QString::number(stamped.pdf.size())));
}

void TestPrintStamp::qrTooLong()
{
    // Refused before any job starts, on the queue and on the drawing path alike.
    TPdfDocument pdf(makeNumberedPdf(1));
    TPrintStamp stamp = Stamp;
    stamp.qr = QStringLiteral("https://ged.example/documento/1?nota=") + QString(300, u'x');
    QTemporaryDir dir;
    QPrinter file(QPrinter::HighResolution);
    file.setOutputFileName(dir.filePath(QStringLiteral("long.pdf")));
    QPrinter queue(QPrinterInfo::printerInfo(QStringLiteral("VexloPDF")));
    for (QPrinter* printer : { &queue, &file }) {
        TPdfDocumentPrinter impressora(&pdf, *printer);
        const QString error = errorOf([&] { impressora.PrepareStamp(stamp); });
        QVERIFY2(error.contains(QStringLiteral("too long")), qPrintable(error));
        QCOMPARE(impressora.JobId(), 0);
    }
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("long.pdf"))));
}

QTEST_MAIN(TestPrintStamp)
#include "tst_printstamp.moc"
