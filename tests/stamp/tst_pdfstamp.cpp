// The stamp overlaid on PDFs made here: portrait, landscape, turned, cropped, long and encrypted
// documents, read back with poppler's tools as a printer's filter would read them; pages whose
// content, annotations or structure are at odds with it, drawn by poppler, Ghostscript and the
// engine.
#include "PdfDocument.h"
#include "PdfEngineModule.h"
#include "PdfFixtures.h"
#include "PdfStamp.h"
#include "ProgramFolder.h"
#include "TestFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>

class TestPdfStamp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void stamped_data();
    void stamped();
    void watermarkOverThePage();
    void seenOnEveryPage_data();
    void seenOnEveryPage();
    void corpus_data();
    void corpus();
    void refused_data();
    void refused();
    void anyName_data();
    void anyName();
    void emptyStampKeepsTheBytes();

private:
    QTemporaryDir m_dir;
};

namespace {

const QString Id = QStringLiteral("6f1c2b9e-1d2a-4c3b-9a8e-0f5d6c7b8a91");
const QString Line
    = QStringLiteral("Cópia controlada nº 3 de sem limite - Tabela de preços 2026 - impressa por "
                     "Ana Souza em 01/03/2026 10:05 - posto-04 - ")
    + Id;

// A PDF written object by object (object 1 the catalog), for what QPdfWriter never writes:
// crop boxes, attributes inherited from the page tree, pages without resources.
QByteArray stream(const QByteArray& data)
{
    return "<< /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// One page under a page tree; pagesExtra and pageExtra are added to the two dictionaries.
QByteArray onePage(const QByteArray& pagesExtra, const QByteArray& pageExtra, const QByteArray& content)
{
    return rawPdf({ "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 " + pagesExtra + " >>",
        "<< /Type /Page /Parent 2 0 R " + pageExtra + " /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>", stream(content) });
}

// The stamped document as the queue receives it.
QByteArray wholeDocument(const QByteArray& original, const PdfStampResult& result)
{
    QByteArray whole;
    for (const QByteArrayView piece : result.pieces(original))
        whole += piece;
    return whole;
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The pictures a converter wrote as PREFIX-<page>.png, in page order.
QList<QImage> pagesWritten(const QString& prefix)
{
    QList<QImage> pages;
    const QFileInfo info(prefix);
    for (const QString& name :
        QDir(info.path()).entryList({ info.fileName() + QStringLiteral("-*.png") }, QDir::Files, QDir::Name))
        pages.append(QImage(QDir(info.path()).filePath(name)));
    return pages;
}

// The pages as printed (turned, cropped) at one pixel a point, in grey.
QList<QImage> renderPages(const QString& path)
{
    const QString prefix = path + QStringLiteral(".page");
    run(QStringLiteral("pdftoppm"),
        { QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-cropbox"),
            QStringLiteral("-png"), path, prefix });
    return pagesWritten(prefix);
}

// The box of the text pixels in the rows from top to bottom (both included).
QRect inkIn(const QImage& image, int top, int bottom)
{
    QRect ink;
    for (int y = std::max(top, 0); y <= std::min(bottom, image.height() - 1); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 200) // the watermark is lighter
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// A Letter page all light grey with a line of text at its top, so that the stamp's white, black
// and darker grey can only come from the stamp.
const QByteArray GreyPage = "0.85 g 0 0 612 792 re f 0 g BT /F1 18 Tf 72 740 Td (Page text) Tj ET\n";
const QByteArray Courier = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>";

// The grey page with the content after it, its resources given as written; more objects from 6.
QByteArray greyPage(const QByteArray& pageExtra, const QByteArray& content,
    const QByteArray& resources = "<< /Font << /F1 4 0 R >> >>", const QList<QByteArray>& more = {},
    const QByteArray& catalogExtra = {})
{
    QList<QByteArray> objects { "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R " + pageExtra + " /Resources " + resources + " /Contents 5 0 R >>",
        Courier, stream(GreyPage + content) };
    return rawPdf(objects + more);
}

// The grey page with its catalog, page tree, page and font in one object stream together with
// fillers more objects, and a cross-reference stream.
QByteArray objectStreamPdf(int fillers)
{
    QByteArray out = "%PDF-1.5\n";
    const qsizetype contentAt = out.size();
    out += "5 0 obj\n" + stream(GreyPage) + "\nendobj\n";
    QList<QByteArray> objects { "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        Courier };
    QList<int> numbers { 1, 2, 3, 4 };
    for (int i = 0; i < fillers; ++i) {
        objects << "<< /V " + QByteArray::number(i) + " >>";
        numbers << 6 + i;
    }
    QByteArray header, body;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        header += QByteArray::number(numbers[i]) + ' ' + QByteArray::number(body.size()) + ' ';
        body += objects[i] + ' ';
    }
    const int objectStream = 6 + fillers, xrefStream = objectStream + 1;
    const qsizetype streamAt = out.size();
    out += QByteArray::number(objectStream) + " 0 obj\n<< /Type /ObjStm /N "
        + QByteArray::number(objects.size()) + " /First " + QByteArray::number(header.size()) + " /Length "
        + QByteArray::number(header.size() + body.size()) + " >>\nstream\n" + header + body
        + "\nendstream\nendobj\n";
    const qsizetype xrefAt = out.size();
    const auto entry = [](int type, qint64 second, int third) {
        const char bytes[] { char(type), char(second >> 16), char(second >> 8), char(second),
            char(third >> 8), char(third) };
        return QByteArray(bytes, sizeof bytes);
    };
    QByteArray table = entry(0, 0, 65535);
    for (int number = 1; number <= xrefStream; ++number) {
        if (number == 5)
            table += entry(1, contentAt, 0);
        else if (number == objectStream)
            table += entry(1, streamAt, 0);
        else if (number == xrefStream)
            table += entry(1, xrefAt, 0);
        else
            table += entry(2, objectStream, number < 5 ? number - 1 : number - 2);
    }
    out += QByteArray::number(xrefStream) + " 0 obj\n<< /Type /XRef /Size "
        + QByteArray::number(xrefStream + 1) + " /W [1 3 2] /Root 1 0 R /Length "
        + QByteArray::number(table.size()) + " >>\nstream\n" + table + "\nendstream\nendobj\nstartxref\n"
        + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}

// qpdf --check's verdict on a file: 0 sound, 1 warnings, 2 errors.
int qpdfVerdict(const QString& path)
{
    QProcess check;
    check.start(QStringLiteral("qpdf"), { QStringLiteral("--check"), path });
    check.waitForFinished(120000);
    switch (check.exitCode()) {
    case 0:
        return 0;
    case 3:
        return 1;
    default:
        return 2;
    }
}

// The pages as poppler draws them, whole, at dpi, in grey or in colour.
QList<QImage> popplerPages(const QString& path, bool grey, int dpi = 72)
{
    const QString prefix = path + (grey ? QStringLiteral(".pg") : QStringLiteral(".pc")) + QString::number(dpi);
    QStringList arguments { QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-cropbox"),
        QStringLiteral("-png"), path, prefix };
    if (grey)
        arguments.prepend(QStringLiteral("-gray"));
    run(QStringLiteral("pdftoppm"), arguments);
    return pagesWritten(prefix);
}

// The pages as Ghostscript prints them (printable annotations only), the way the print system's
// filters draw a job, at dpi, in grey or in colour.
QList<QImage> ghostscriptPages(const QString& path, bool grey = true, int dpi = 72)
{
    const QString prefix = path + (grey ? QStringLiteral(".gsg") : QStringLiteral(".gsc")) + QString::number(dpi);
    run(QStringLiteral("gs"),
        { QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
            QStringLiteral("-dNOPAUSE"), QStringLiteral("-dPrinted"), QStringLiteral("-dUseCropBox"),
            grey ? QStringLiteral("-sDEVICE=pnggray") : QStringLiteral("-sDEVICE=png16m"),
            QStringLiteral("-r%1").arg(dpi), QStringLiteral("-o"), prefix + QStringLiteral("-%03d.png"), path });
    return pagesWritten(prefix);
}

QList<QImage> enginePages(const QByteArray& pdf, bool grey = false, int dpi = 72)
{
    QList<QImage> pages;
    const TPdfDocument document(pdf);
    for (int i = 0; i < document.pageCount(); ++i) {
        const QImage page = document.render(
            i, (document.pageSize(i) * dpi / 72).toSize(), TPdfDocument::RenderMode::Print);
        pages.append(grey ? page.convertToFormat(QImage::Format_Grayscale8) : page);
    }
    return pages;
}

// The QR codes zbarimg reads on the pictures, one line each, in order.
QStringList decoded(const QList<QImage>& pages, const QString& folder)
{
    QStringList files;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        files << QDir(folder).filePath(QStringLiteral("code-%1.png").arg(i, 4, 10, QLatin1Char('0')));
        pages[i].save(files.last());
    }
    QStringList codes;
    for (const QString& file : files)
        codes << run(QStringLiteral("zbarimg"),
            { QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                QStringLiteral("-Sqrcode.enable"), file })
                     .trimmed();
    for (const QString& file : files)
        QFile::remove(file);
    return codes;
}

// Pixels in the rectangle (in points from the top left) lighter than light and darker than dark.
QPair<int, int> lightAndDark(const QImage& image, const QRect& where, int light, int dark)
{
    int lighter = 0, darker = 0;
    const QRect r = where.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const int v = qGray(image.pixel(x, y));
            lighter += v > light;
            darker += v < dark;
        }
    return { lighter, darker };
}

// What the stamp leaves on a grey page: the line's white backing and black letters along the
// bottom, the code's white quiet zone and black modules at the bottom right, the watermark's
// darker grey outlines across the middle. Empty when all are there.
QString stampSeen(const QImage& page)
{
    const int w = page.width(), h = page.height();
    QStringList missing;
    const auto line = lightAndDark(page, QRect(w / 4, h - 20, w / 4, 14), 245, 100);
    if (line.first < 20 || line.second < 20)
        missing << QStringLiteral("line (%1 white, %2 black)").arg(line.first).arg(line.second);
    const auto code = lightAndDark(page, QRect(w - 60, h - 52, 40, 42), 245, 100);
    if (code.first < 50 || code.second < 50)
        missing << QStringLiteral("code (%1 white, %2 black)").arg(code.first).arg(code.second);
    const auto watermark = lightAndDark(page, QRect(w / 3, h / 3, w / 3, h / 3), 255, 205);
    if (watermark.second < 50)
        missing << QStringLiteral("watermark (%1 grey)").arg(watermark.second);
    return missing.join(QStringLiteral(", "));
}

// Pixels in the rectangle whose grey differs from the same pixel of before by more than a
// quarter of the scale.
int changed(const QImage& page, const QImage& before, const QRect& where)
{
    int count = 0;
    const QRect r = where.intersected(page.rect()).intersected(before.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            count += std::abs(qGray(page.pixel(x, y)) - qGray(before.pixel(x, y))) > 64;
    return count;
}

int meanGrey(const QImage& image, const QRect& where)
{
    qint64 sum = 0;
    const QRect r = where.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            sum += qGray(image.pixel(x, y));
    return r.isEmpty() ? 255 : int(sum / (qint64(r.width()) * r.height()));
}

// The stamp read on any ground: the line's letters black on its light plate, the code on its
// own, both changing the page by more than a quarter of the grey scale; the watermark too where
// the page under it is dark (on light pages it keeps its light grey). Empty when all are there.
QString stampLegible(const QImage& page, const QImage& before)
{
    const int w = page.width(), h = page.height();
    QStringList missing;
    const QRect lineBand(w / 4, h - 19, w / 4, 10);
    const auto [light, dark] = lightAndDark(page, lineBand, 230, 128);
    // Most of the band is plate, some of it letters.
    if (light < lineBand.width() * lineBand.height() / 3 || dark < 15)
        missing << QStringLiteral("line not on its plate (%1 light, %2 black)").arg(light).arg(dark);
    // A reader that refuses the original page draws nothing of that size to compare with.
    if (before.size() != page.size())
        return missing.join(QStringLiteral(", "));
    if (const int n = changed(page, before, lineBand); n < 20)
        missing << QStringLiteral("line (%1 pixels changed)").arg(n);
    if (const int n = changed(page, before, QRect(w - 60, h - 52, 40, 42)); n < 50)
        missing << QStringLiteral("code (%1 pixels changed)").arg(n);
    const QRect middle(w / 3, h / 3, w / 3, h / 3);
    if (meanGrey(before, middle) < 128)
        if (const int n = changed(page, before, middle); n < 50)
            missing << QStringLiteral("watermark on a dark ground (%1 pixels changed)").arg(n);
    return missing.join(QStringLiteral(", "));
}
}

Q_DECLARE_METATYPE(QList<QSizeF>)

void TestPdfStamp::initTestCase()
{
    // The module is loaded from the program's folder.
    setProgramFolder(QStringLiteral(VEXLO_PROGRAM_DIR));
    setPDFiumDllDir(QStringLiteral(VEXLO_ENGINE_DIR));
    InitPDFium();
    QVERIFY(m_dir.isValid());
}

void TestPdfStamp::stamped_data()
{
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<QList<QSizeF>>("printed"); // each page as printed, in points
    QTest::addColumn<QString>("original"); // text of each page; %1 its number
    // The stamp is appended as an update, the document's own bytes kept in front of it; an
    // encrypted or damaged document, or one with object streams, is written anew.
    QTest::addColumn<bool>("appended");

    const QSizeF a4(595, 842);
    const QSizeF a4Across(842, 595);
    const QByteArray portrait = makePdf({ { QPageSize(QPageSize::A4), QPageLayout::Portrait,
        { { QPointF(72, 100), QStringLiteral("Original portrait text") } } } });
    QTest::newRow("portrait") << portrait << QList<QSizeF> { a4 } << QStringLiteral("Original portrait text")
                              << true;
    QTest::newRow("landscape") << makePdf({ { QPageSize(QPageSize::A4), QPageLayout::Landscape,
        { { QPointF(72, 100), QStringLiteral("Original landscape text") } } } })
                               << QList<QSizeF> { a4Across } << QStringLiteral("Original landscape text")
                               << true;
    QTest::newRow("turned 90") << runQpdf(portrait, { QStringLiteral("--rotate=+90") })
                               << QList<QSizeF> { a4Across } << QStringLiteral("Original portrait text")
                               << true;
    QTest::newRow("turned 180") << runQpdf(portrait, { QStringLiteral("--rotate=+180") })
                                << QList<QSizeF> { a4 } << QStringLiteral("Original portrait text") << true;
    QTest::newRow("turned 270") << runQpdf(portrait, { QStringLiteral("--rotate=+270") })
                                << QList<QSizeF> { a4Across } << QStringLiteral("Original portrait text")
                                << true;
    QTest::newRow("crop box off the origin")
        << onePage("",
               "/MediaBox [0 0 612 792] /CropBox [100 150 500 650] /Resources << /Font << /F1 4 0 R >> >>",
               "BT /F1 14 Tf 120 400 Td (Original cropped page) Tj ET")
        << QList<QSizeF> { QSizeF(400, 500) } << QStringLiteral("Original cropped page") << true;
    QTest::newRow("turned and cropped, inherited from the page tree")
        << onePage("/Rotate 90 /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >>",
               "/CropBox [50 60 450 560]", "BT /F1 14 Tf 80 300 Td (Original inherited page) Tj ET")
        << QList<QSizeF> { QSizeF(500, 400) } << QStringLiteral("Original inherited page") << true;
    QTest::newRow("our resource name already taken")
        << onePage("", "/MediaBox [0 0 595 842] /Resources << /Font << /VxStampF 4 0 R >> >>",
               "BT /VxStampF 14 Tf 72 700 Td (Original in Courier) Tj ET")
        << QList<QSizeF> { a4 } << QStringLiteral("Original in Courier") << true;
    QTest::newRow("no resources, no content")
        << rawPdf({ "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>" })
        << QList<QSizeF> { a4 } << QString() << true;
    QTest::newRow("100 pages") << makeNumberedPdf(100) << QList<QSizeF>(100, a4) << QStringLiteral("Page %1")
                               << true;
    QTest::newRow("encrypted, opens without a password")
        << runQpdf(portrait,
               { QStringLiteral("--encrypt"), QString(), QStringLiteral("owner-secret"),
                   QStringLiteral("256"), QStringLiteral("--print=low"), QStringLiteral("--") })
        << QList<QSizeF> { a4 } << QStringLiteral("Original portrait text") << false;
    // A reader may take objects kept in object streams from the original table over an update.
    QTest::newRow("objects and table in streams")
        << runQpdf(portrait, { QStringLiteral("--object-streams=generate") }) << QList<QSizeF> { a4 }
        << QStringLiteral("Original portrait text") << false;
    QByteArray damaged = portrait;
    damaged.replace(damaged.lastIndexOf("startxref"), 14, "startxref\n999");
    QTest::newRow("damaged table, rebuilt")
        << damaged << QList<QSizeF> { a4 } << QStringLiteral("Original portrait text") << false;
}

void TestPdfStamp::stamped()
{
    QFETCH(QByteArray, pdf);
    QFETCH(QList<QSizeF>, printed);
    QFETCH(QString, original);
    QFETCH(bool, appended);

    const PdfStampResult result = StampPdf(pdf, { Line, QStringLiteral("CÓPIA CONTROLADA") });
    QVERIFY2(result.ok(), qPrintable(result.error));
    const QString path = m_dir.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
    const QByteArray whole = wholeDocument(pdf, result);
    writeTestFile(path, whole);
    QCOMPARE(result.appended, appended);
    // An update does not repeat the document.
    QCOMPARE(!result.pdf.startsWith("%PDF-"), appended);
    // A sound file for a strict reader.
    QProcess check;
    check.start(QStringLiteral("qpdf"), { QStringLiteral("--check"), path });
    QVERIFY(check.waitForFinished(120000));
    QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());
    QCOMPARE(whole.contains("/Encrypt"), pdf.contains("/Encrypt"));

    const QStringList texts = pdfPageTexts(path);
    const QList<QImage> pages = renderPages(path);
    QCOMPARE(texts.size(), printed.size());
    QCOMPARE(pages.size(), printed.size());
    for (int i = 0; i < printed.size(); ++i) {
        const QString where = QStringLiteral("page %1: ").arg(i + 1);
        QVERIFY2(texts[i].contains(Line), qPrintable(where + texts[i]));
        QVERIFY2(texts[i].contains(QString(original).replace(QStringLiteral("%1"), QString::number(i + 1))),
            qPrintable(where + texts[i]));

        // The line is set along the bottom edge of the page as printed, centred, and nothing
        // else of it shows above that edge's band.
        const QImage& page = pages[i];
        QCOMPARE(page.size(), printed[i].toSize());
        const QRect line = inkIn(page, page.height() - 24, page.height() - 1);
        QVERIFY2(line.width() > page.width() / 2 && line.height() >= 3, qPrintable(where));
        QVERIFY2(line.top() > page.height() - 20 && line.bottom() < page.height() - 6, qPrintable(where));
        QVERIFY2(std::abs(line.center().x() - page.width() / 2) <= 3, qPrintable(where));
        QVERIFY2(inkIn(page, page.height() - 40, page.height() - 25).isEmpty(), qPrintable(where));
    }

    // Text stays text: the fonts are there, and nothing was turned into an image.
    QCOMPARE(run(QStringLiteral("pdfimages"), { QStringLiteral("-list"), path })
                 .split(u'\n', Qt::SkipEmptyParts)
                 .size(),
        2);
    // The stamp's font, embedded as a subset with a map back to the text.
    const QStringList fonts = run(QStringLiteral("pdffonts"), { path }).split(u'\n');
    const auto dejaVu = std::find_if(fonts.begin(), fonts.end(),
        [](const QString& f) { return f.contains(QStringLiteral("+DejaVuSans ")); });
    QVERIFY2(dejaVu != fonts.end(), qPrintable(fonts.join(u'\n')));
    QVERIFY2(dejaVu->contains(QRegularExpression(QStringLiteral("CID TrueType .*yes +yes +yes"))),
        qPrintable(*dejaVu));
    // The document grows by the overlay alone, whatever its number of pages.
    QVERIFY2(whole.size() <= pdf.size() * 105 / 100 + 50 * 1024,
        qPrintable(QString::number(whole.size() - pdf.size())));
}

void TestPdfStamp::watermarkOverThePage()
{
    // A page white on the left, black on the right: the watermark shows on the white and hides
    // next to nothing of the black.
    const QByteArray pdf
        = onePage("", "/MediaBox [0 0 400 300]", "0 g 0 0 400 300 re f 1 g 0 0 200 300 re f");
    const PdfStampResult result = StampPdf(pdf, { QString(), QStringLiteral("CÓPIA CONTROLADA") });
    QVERIFY2(result.ok(), qPrintable(result.error));
    const QString path = m_dir.filePath(QStringLiteral("watermark.pdf"));
    writeTestFile(path, wholeDocument(pdf, result));
    run(QStringLiteral("pdftoppm"),
        { QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-singlefile"),
            QStringLiteral("-png"), path, m_dir.filePath(QStringLiteral("watermark")) });
    const QImage image(m_dir.filePath(QStringLiteral("watermark.png")));
    QCOMPARE(image.size(), QSize(400, 300));
    int lightGrey = 0, dark = 0, covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int v = qGray(image.pixel(x, y));
            if (x < 200) {
                // On white: light grey, never dark.
                lightGrey += v > 150 && v < 250;
                dark += v <= 150;
            } else {
                covered += v > 100;
            }
        }
    QVERIFY2(lightGrey > 200, qPrintable(QString::number(lightGrey)));
    QCOMPARE(dark, 0);
    // Over black, the outlines cover a few per cent of the page at most.
    QVERIFY2(covered < 200 * 300 / 20, qPrintable(QString::number(covered)));
    // Stamped with the watermark alone: no line at the bottom.
    QVERIFY(!pdfPageTexts(path).value(0).contains(Id));
}

void TestPdfStamp::seenOnEveryPage_data()
{
    QTest::addColumn<QByteArray>("pdf");
    // Its annotations are left out of the stamped copy, as readers refuse them.
    QTest::addColumn<bool>("annotationsLeftOut");

    const QByteArray letter = "/MediaBox [0 0 612 792]";
    QTest::newRow("one Q too many") << greyPage(letter, "Q 0 g 0 0 612 20 re f") << false;
    QTest::newRow("Tf short of an operand")
        << greyPage(letter, "BT /F1 Tf 72 600 Td (More text) Tj ET") << false;
    // Poppler reads 1.8e1 as 1.8 and an unknown operator, and gives up the page's content at the
    // Tf short of its operands that follows.
    QTest::newRow("broken text operators")
        << greyPage(letter, "BT /F1 1.8e1 Tf 72 600 Td (More text) Tj ETBT 72 560 Td (Still more) Tj ET") << false;
    QTest::newRow("two q left open, a scale and a clip")
        << greyPage(letter, "q 0.1 0 0 0.1 0 0 cm q 100 100 50 50 re W n") << false;
    // A whole-page shading from dark blue to dark green under light text.
    QTest::newRow("a dark page")
        << greyPage(letter, "/Dark sh 1 g BT /F1 18 Tf 72 600 Td (Light text) Tj ET",
               "<< /Font << /F1 4 0 R >> /Shading << /Dark << /ShadingType 2 /ColorSpace /DeviceRGB "
               "/Coords [0 0 612 792] /Function << /FunctionType 2 /Domain [0 1] /C0 [0.05 0.1 0.4] "
               "/C1 [0 0.3 0.15] /N 1 >> /Extend [true true] >> >> >>")
        << false;
    QTest::newRow("a printable Stamp annotation over the page")
        << greyPage(letter + " /Annots [6 0 R]", "", "<< /Font << /F1 4 0 R >> >>",
               { "<< /Type /Annot /Subtype /Stamp /F 4 /Rect [0 0 612 792] /AP << /N 7 0 R >> >>",
                   "<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Length 23 >>\nstream\n"
                   "0.85 g 0 0 612 792 re f\nendstream" })
        << false;
    QTest::newRow("a printable form field over the page")
        << greyPage(letter + " /Annots [6 0 R]", "", "<< /Font << /F1 4 0 R >> >>",
               { "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Remarks) /F 4 /P 3 0 R /Rect [0 0 612 792] "
                 "/AP << /N 7 0 R >> >>",
                   "<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Length 23 >>\nstream\n"
                   "0.85 g 0 0 612 792 re f\nendstream" },
               "/AcroForm << /Fields [6 0 R] >>")
        << false;
    // A page of tens of thousands of annotations, as a damaged file has, in object streams, so
    // that the whole document is written anew.
    QByteArray many;
    QList<QByteArray> annotations;
    for (int i = 0; i < 25000; ++i) {
        many += QByteArray::number(6 + i) + " 0 R ";
        annotations << "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [" + QByteArray::number(i % 600)
                + " 0 " + QByteArray::number(i % 600 + 10) + " 10] >>";
    }
    QTest::newRow("annotations far more than any page has")
        << runQpdf(greyPage(letter + " /Annots [" + many + "]", "", "<< /Font << /F1 4 0 R >> >>", annotations),
               { QStringLiteral("--object-streams=generate") })
        << true;
    QTest::newRow("annotations that are not an array")
        << greyPage(letter + " /Annots 6 0 R", "", "<< /Font << /F1 4 0 R >> >>",
               { "<< /Type /Annot /Subtype /Stamp /F 4 /Rect [0 0 612 792] >>" })
        << true;
    QTest::newRow("a resource readers reject")
        << greyPage(letter, "", "<< /Font << /F1 4 0 R >> /Extent " + QByteArray(100000, '7') + ".5 >>") << false;
    QTest::newRow("a font dictionary readers reject")
        << greyPage(letter, "", "<< /Font << /F1 4 0 R /Extent " + QByteArray(100000, '7') + ".5 >> >>")
        << false;
    QTest::newRow("objects in one large object stream") << objectStreamPdf(40000) << false;
    QByteArray damaged = greyPage(letter, "");
    damaged.replace(damaged.lastIndexOf("startxref"), 14, "startxref\n999");
    QTest::newRow("damaged cross-reference table") << damaged << false;
    QTest::newRow("MediaBox [0 0 0 0]") << greyPage("/MediaBox [0 0 0 0]", "") << false;
    QTest::newRow("MediaBox missing") << greyPage("", "") << false;
    // Page trees that qpdf's walk finds empty, and readers walk.
    QTest::newRow("page tree whose top is the page") << rawPdf({ "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Page " + letter + " /Resources << /Font << /F1 3 0 R >> >> /Contents 4 0 R >>", Courier,
        stream(GreyPage) }) << false;
    QTest::newRow("page tree with its kid outside an array")
        << rawPdf({ "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids 3 0 R /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R " + letter
                   + " /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
               Courier, stream(GreyPage) })
        << false;
    QTest::newRow("resources as a stream")
        << greyPage(letter, "", "6 0 R", { "<< /Font << /F1 4 0 R >> /Length 0 >>\nstream\n\nendstream" })
        << false;
}

// The stamp line, the code and the watermark are seen on the page as poppler, Ghostscript and
// the engine draw it, in grey and in colour, whatever the page's content leaves behind or covers
// it with, and the code decodes in each.
void TestPdfStamp::seenOnEveryPage()
{
    QFETCH(QByteArray, pdf);
    QFETCH(bool, annotationsLeftOut);
    const QString address = QStringLiteral("https://ged.example/documento/7?copia=") + Id;
    const PdfStampResult result = StampPdf(pdf, { Line, QStringLiteral("CÓPIA CONTROLADA"), address });
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.annotationsLeftOut > 0, annotationsLeftOut);
    const QString tag
        = QString::fromLatin1(QTest::currentDataTag())
              .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    const QString input = m_dir.filePath(tag + QStringLiteral("-in.pdf"));
    const QString path = m_dir.filePath(tag + QStringLiteral(".pdf"));
    const QByteArray whole = wholeDocument(pdf, result);
    writeTestFile(input, pdf);
    writeTestFile(path, whole);
    QVERIFY(qpdfVerdict(path) <= qpdfVerdict(input));

    for (const bool grey : { true, false }) {
        struct Drawn {
            const char* reader;
            QList<QImage> pages, before;
        };
        const QList<Drawn> drawn { { "poppler", popplerPages(path, grey), popplerPages(input, grey) },
            { "Ghostscript", ghostscriptPages(path, grey), ghostscriptPages(input, grey) },
            { "engine", enginePages(whole, grey), enginePages(pdf, grey) } };
        for (const auto& [reader, pages, before] : drawn) {
            const QString where = QLatin1String(reader) + (grey ? QStringLiteral(", grey: ") : QStringLiteral(", colour: "));
            QVERIFY2(pages.size() == 1, qPrintable(where));
            QCOMPARE(pages[0].size(), QSize(612, 792));
            const QString missing = QStringList({ stampSeen(pages[0]), stampLegible(pages[0], before.value(0)) })
                                        .filter(QRegularExpression(QStringLiteral("."))).join(QStringLiteral(", "));
            QVERIFY2(missing.isEmpty(), qPrintable(where + missing));
        }
    }
    // The code, as the readers draw it for a printer.
    const QList<QPair<const char*, QList<QImage>>> sharp { { "poppler", popplerPages(path, true, 200) },
        { "Ghostscript", ghostscriptPages(path, true, 200) }, { "engine", enginePages(whole, true, 200) } };
    for (const auto& [reader, pages] : sharp)
        QVERIFY2(decoded(pages, m_dir.path()) == QStringList { address }, reader);
}

void TestPdfStamp::corpus_data()
{
    QTest::addColumn<QString>("file");
    // The folder of real PDFs (a run of its own in CTest, where the folder is there).
    const QString corpus = qEnvironmentVariable("VEXLO_STAMP_CORPUS");
    const QDir folder(corpus);
    const QStringList files = folder.entryList({ QStringLiteral("*.pdf") }, QDir::Files, QDir::Name);
    if (corpus.isEmpty() || files.isEmpty())
        QSKIP("VEXLO_STAMP_CORPUS names no folder of PDFs");
    for (const QString& name : files)
        QTest::newRow(qPrintable(name)) << folder.filePath(name);
}

// Real PDFs that nobody here wrote: on every page, as each reader draws it in grey, the line on
// its plate and the code, which decodes.
void TestPdfStamp::corpus()
{
    QFETCH(QString, file);
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray pdf = in.readAll();
    const QString address = QStringLiteral("https://ged.example/documento/7?copia=") + Id;
    const PdfStampResult result = StampPdf(pdf, { Line, QStringLiteral("CÓPIA CONTROLADA"), address });
    if (!result.ok()) {
        // Refused before anything prints: a document that opens with a password alone, and a
        // damaged one whose pages qpdf cannot find.
        QVERIFY2(result.error.contains(QStringLiteral("password"))
                || result.error.contains(QStringLiteral("no page can be found")),
            qPrintable(result.error));
        return;
    }
    const QString path = m_dir.filePath(QFileInfo(file).completeBaseName() + QStringLiteral("-stamped.pdf"));
    const QByteArray whole = wholeDocument(pdf, result);
    writeTestFile(path, whole);
    const int pageCount = TPdfDocument(pdf).pageCount();
    QVERIFY(pageCount > 0);

    const QList<QPair<const char*, QList<QImage>>> drawn { { "poppler", popplerPages(path, true) },
        { "Ghostscript", ghostscriptPages(path, true) }, { "engine", enginePages(whole, true) } };
    // On pages this small the long line is set in a few points, below what a check at one
    // pixel a point can read.
    const auto tooSmall = [](const QImage& page) { return std::min(page.width(), page.height()) < 300; };
    // A reader that cannot read the document itself is left out.
    const auto readable = [&](const char* reader) {
        const QString original = m_dir.filePath(QStringLiteral("original.pdf"));
        for (const QString& name : QDir(m_dir.path()).entryList({ QStringLiteral("original.pdf*") }))
            QFile::remove(m_dir.filePath(name));
        writeTestFile(original, pdf);
        return !(qstrcmp(reader, "Ghostscript") == 0 ? ghostscriptPages(original) : popplerPages(original, true))
                    .isEmpty();
    };
    for (const auto& [reader, pages] : drawn) {
        if (pages.isEmpty() && qstrcmp(reader, "engine") != 0 && !readable(reader)) {
            qWarning("%s cannot read the document itself", reader);
            continue;
        }
        QVERIFY2(pages.size() == pageCount, reader);
        for (qsizetype i = 0; i < pages.size(); ++i) {
            if (tooSmall(pages[i]))
                continue;
            const QString missing = stampLegible(pages[i], QImage());
            QVERIFY2(missing.isEmpty(),
                qPrintable(QStringLiteral("%1, page %2: %3").arg(QLatin1String(reader)).arg(i + 1).arg(missing)));
        }
    }
    // One reader at a time: a long document's pages at this resolution take much memory.
    const QList<QPair<const char*, std::function<QList<QImage>()>>> sharp {
        { "poppler", [&] { return popplerPages(path, true, 200); } },
        { "Ghostscript", [&] { return ghostscriptPages(path, true, 200); } },
        { "engine", [&] { return enginePages(whole, true, 200); } } };
    for (const auto& [reader, draw] : sharp) {
        const QList<QImage> pages = draw();
        if (pages.isEmpty() && qstrcmp(reader, "engine") != 0 && !readable(reader))
            continue;
        const QStringList codes = decoded(pages, m_dir.path());
        QCOMPARE(codes.size(), pageCount);
        for (qsizetype i = 0; i < codes.size(); ++i)
            QVERIFY2(tooSmall(drawn[0].second.value(i)) || codes[i] == address,
                qPrintable(QStringLiteral("%1, page %2: %3").arg(QLatin1String(reader)).arg(i + 1).arg(codes[i])));
        for (const QString& name : QDir(m_dir.path()).entryList({ QFileInfo(path).fileName() + QStringLiteral(".*") }))
            QFile::remove(m_dir.filePath(name));
    }
    for (const QString& name : QDir(m_dir.path()).entryList({ QFileInfo(path).fileName() + QStringLiteral(".*") }))
        QFile::remove(m_dir.filePath(name));
}

void TestPdfStamp::refused_data()
{
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<QString>("errorPart");

    QTest::newRow("not a PDF") << QByteArray("<html>Service error</html>")
                               << QStringLiteral("cannot be read");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("cannot be read");
    QTest::newRow("needs a password") << runQpdf(makeNumberedPdf(1),
        { QStringLiteral("--encrypt"), QStringLiteral("user-secret"), QStringLiteral("owner-secret"),
            QStringLiteral("256"), QStringLiteral("--") })
                                      << QStringLiteral("password");
    QTest::newRow("a page tree without a page") << rawPdf({ "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Pages /Parent 2 0 R /Kids [] /Count 0 >>" })
                                                << QStringLiteral("page tree is broken");
    QTest::newRow("a page far larger than any paper")
        << rawPdf({ "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 99999999999 842] >>" })
        << QStringLiteral("page 1 has no valid size");
}

void TestPdfStamp::refused()
{
    QFETCH(QByteArray, pdf);
    QFETCH(QString, errorPart);
    const PdfStampResult result = StampPdf(pdf, { Line, QString() });
    QVERIFY(!result.ok());
    QVERIFY(result.pdf.isEmpty());
    QVERIFY2(result.error.contains(QStringLiteral("stamp cannot be added")), qPrintable(result.error));
    QVERIFY2(result.error.contains(errorPart), qPrintable(result.error));
}

void TestPdfStamp::anyName_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("printed"); // as the job's text gives it back

    const auto row = [](const char* tag, const QString& line) { QTest::newRow(tag) << line << line; };
    row("Latin Extended, Vietnamese", QStringLiteral("impressa por Łukasz Nguyễn Ørsted"));
    row("dashes, accents, No sign", QStringLiteral("Política – Zürich ŠKODA №7 — Ação"));
    row("Cyrillic", QStringLiteral("Документ напечатал Сергей Жуков"));
    row("Greek", QStringLiteral("Εκτύπωση από Γιώργος Παπαδόπουλος"));
    row("quotes and signs", QStringLiteral("„Relatório“ ‘anual’ «2026» € (a\\b) 50%"));
    // Decomposed letters print composed.
    QTest::newRow("combining marks") << QStringLiteral("Joa\u0303o Jose\u0301")
                                     << QStringLiteral("João José");
    // What the font lacks prints as U+FFFD, the rest as written.
    QTest::newRow("outside the font")
        << QStringLiteral("Ana 文書 Souza") << QStringLiteral("Ana \uFFFD\uFFFD Souza");
}

void TestPdfStamp::anyName()
{
    QFETCH(QString, line);
    QFETCH(QString, printed);
    const QByteArray pdf = makeNumberedPdf(1);
    const PdfStampResult result = StampPdf(pdf, { line, QStringLiteral("CÓPIA CONTROLADA Łódź") });
    QVERIFY2(result.ok(), qPrintable(result.error));
    const QString path = m_dir.filePath(QStringLiteral("name.pdf"));
    writeTestFile(path, wholeDocument(pdf, result));
    const QString text = pdfPageTexts(path).value(0);
    QVERIFY2(text.contains(printed), qPrintable(text));
}

void TestPdfStamp::emptyStampKeepsTheBytes()
{
    const QByteArray pdf = makeNumberedPdf(2);
    const PdfStampResult result = StampPdf(pdf, {});
    QVERIFY(result.ok());
    QVERIFY(result.appended);
    QCOMPARE(wholeDocument(pdf, result), pdf);
}

QTEST_MAIN(TestPdfStamp)
#include "tst_pdfstamp.moc"
