/*
 * Makes PDF files for tests and reads back what a PDF shows. One group paints pages through Qt,
 * another writes PDF objects and their offset table by hand where exact control or a large size is
 * needed, and a third runs pdftoppm, pdftotext or qpdf on a file. Marked pages tie the groups
 * together: makeMarkedPdf draws a square whose place encodes the page number, and markedPages
 * renders the file and turns the place back into the number. The last functions measure rendered
 * images.
 */
#include "PdfFixtures.h"

#include "TestFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>

// The size and orientation are set before the painter starts, because that opens the first page;
// later changes take effect at the next newPage. The callback gets the writer for that purpose.
QByteArray paintPdf(const QPageSize& size, QPageLayout::Orientation orientation,
    const std::function<void(QPdfWriter&, QPainter&)>& paint)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // One device unit per point, so the lines land where the test says.
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(size);
    writer.setPageOrientation(orientation);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    painter.setFont(font);
    paint(writer, painter);
    // Ending the painter writes the end of the PDF, so the bytes are complete only after this
    // line.
    painter.end();
    return bytes;
}

// An empty list still gives a PDF with one page, built from a default FixturePage and without
// text.
QByteArray makePdf(const QList<FixturePage>& pages)
{
    const FixturePage first = pages.value(0);
    return paintPdf(first.size, first.orientation, [&](QPdfWriter& writer, QPainter& painter) {
        for (qsizetype i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                // The layout of a page must be set before newPage opens it; set afterwards it
                // would apply to the page that follows.
                writer.setPageSize(pages[i].size);
                writer.setPageOrientation(pages[i].orientation);
                writer.newPage();
            }
            for (const auto& [at, text] : pages[i].lines)
                painter.drawText(at, text);
        }
    });
}

QByteArray makeNumberedPdf(int count)
{
    QList<FixturePage> pages;
    for (int i = 1; i <= count; ++i)
        pages.append({ QPageSize(QPageSize::A4), QPageLayout::Portrait,
            { { QPointF(72, 72), QStringLiteral("Page %1").arg(i) } } });
    return makePdf(pages);
}

namespace {

// The square of page N: MarkSize points wide, at left MarkStep * N, MarkTop points from the top.
constexpr int MarkStep = 40;
// Page 1 has its square from 40 to 60 points and page 2 from 80 to 100. Page 14 ends at 580, the
// last that fits on the 595 points of an A4 page, so a marked PDF should have no more pages than
// that.
constexpr int MarkSize = 20;
constexpr int MarkTop = 20;
// Pictures of the pages at this many dots per inch: a mark is a few dots wide.
constexpr int MarkDpi = 18;

}

// The text baseline at 72 points keeps the letters below the strip that markedPages looks at, so
// they do not shift the measured middle.
QByteArray makeMarkedPdf(int count)
{
    return paintPdf(
        QPageSize(QPageSize::A4), QPageLayout::Portrait, [&](QPdfWriter& writer, QPainter& painter) {
            for (int n = 1; n <= count; ++n) {
                if (n > 1)
                    writer.newPage();
                painter.fillRect(QRect(MarkStep * n, MarkTop, MarkSize, MarkSize), Qt::black);
                painter.drawText(QPointF(72, 72), QStringLiteral("Page %1").arg(n));
            }
        });
}

// Gives one number per page in page order, 0 for a page without a mark. pdftoppm pads the page
// numbers in its file names with zeros, so sorting by name keeps that order. A failed run ends the
// test program.
QList<int> markedPages(const QString& file)
{
    QTemporaryDir dir;
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QString::number(MarkDpi), QStringLiteral("-gray"), file,
            dir.filePath(QStringLiteral("p")) });
    if (!render.waitForFinished(60000) || render.exitStatus() != QProcess::NormalExit
        || render.exitCode() != 0)
        qFatal("pdftoppm failed on %s: %s", qPrintable(file), render.readAllStandardError().constData());
    QList<int> pages;
    const QStringList pictures
        = QDir(dir.path()).entryList({ QStringLiteral("p-*.pgm") }, QDir::Files, QDir::Name);
    for (const QString& name : pictures) {
        // The strip is (20 + 20 + 8) * 18 / 72 = 12 rows high, which covers the square and stops
        // short of the text.
        const QImage picture(dir.filePath(name));
        // The dark dots above the text, whose middle says the page.
        const int rows = (MarkTop + MarkSize + 8) * MarkDpi / 72;
        double sum = 0;
        int dots = 0;
        for (int y = 0; y < std::min(rows, picture.height()); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (qGray(picture.pixel(x, y)) < 100) {
                    // Half a dot is added because a dot's centre lies there, not on its left edge.
                    sum += x + 0.5;
                    ++dots;
                }
            }
        }
        // For page 2 the square covers dots 20 to 24, so the middle is 22.5 dots or 90 points, and
        // (90 - 10) / 40 = 2. Rounding absorbs errors of less than half a step, 20 points.
        const double middle = dots ? sum / dots * 72 / MarkDpi : 0;
        pages.append(dots ? int(std::lround((middle - MarkSize / 2.0) / MarkStep)) : 0);
    }
    return pages;
}

// The options go before the input and output names. An exit code other than 0 is fatal, which
// includes the 3 that qpdf gives for mere warnings.
QByteArray runQpdf(const QByteArray& pdf, const QStringList& arguments)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.pdf"));
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    writeTestFile(in, pdf);
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), QStringList() << arguments << in << out);
    if (!qpdf.waitForFinished(60000) || qpdf.exitStatus() != QProcess::NormalExit || qpdf.exitCode() != 0)
        qFatal("qpdf failed: %s", qpdf.readAllStandardError().constData());
    QFile result(out);
    if (!result.open(QIODevice::ReadOnly))
        qFatal("qpdf wrote no %s", qPrintable(out));
    return result.readAll();
}

// Objects are numbered from 1 in list order, and the trailer names object 1 as the root, so the
// catalog must come first. References inside the objects have to use these numbers.
QByteArray rawPdf(const QList<QByteArray>& objects)
{
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The offset is noted before the object is added: the header is 9 bytes long, so object 1
        // starts at 9.
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // The table has one entry more than there are objects, for the free object 0. Entries must be
    // exactly 20 bytes, hence the padding to 10 digits and the blank before the line break.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QStringList pdfPageTexts(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), { QStringLiteral("-raw"), path, QStringLiteral("-") });
    pdftotext.waitForFinished(60000);
    // pdftotext ends each page with a form feed, so the split leaves one empty piece at the end.
    // Only that one is removed, and a blank last page still counts. If the tool gives no output
    // the list is empty.
    QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    for (QString& page : pages)
        page = page.simplified();
    return pages;
}

namespace {

// A grey page as a scanner gives it: paper grain everywhere and rows of darker marks.
QByteArray scannedPage(quint32 seed)
{
    QImage image(1240, 1754, QImage::Format_Grayscale8);
    // A fixed seed gives the same grain on each run, and different seeds give different pages.
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        // Rows alternate in bands of 24: the first marked one covers y from 121 to 143, the next
        // from 168 to 191.
        const bool textRow = (y / 24) % 2 == 1 && y > 120 && y < 1640;
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random.bounded(64));
            const bool mark = textRow && x > 100 && x < 1140 && random.bounded(3) == 0;
            // Marks range from 40 to 103 and paper from 180 to 243, so neither overflows a byte
            // and the two never overlap. The noise also keeps the JPEG large.
            line[x] = uchar(mark ? 40 + grain : 180 + grain);
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return jpeg;
}

}

// Returns the number of pages, or 0 when the file cannot be opened or flushed. The size is
// approximate: the page count comes from the first picture alone, and is at least 1.
int writeScannedPdf(const QString& path, qint64 megabytes)
{
    // Six pictures are made once and reused in turn, so page 7 shows the first one again and large
    // files do not need a new picture for each page.
    constexpr int Distinct = 6;
    QList<QByteArray> pictures;
    for (int i = 0; i < Distinct; ++i)
        pictures.append(scannedPage(quint32(1000 + i)));
    // With pictures of 500000 bytes, 10 megabytes give 10485760 / 500000 = 20 pages.
    const int pages = int(std::max<qint64>(1, megabytes * 1024 * 1024 / pictures.first().size()));

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    QList<qint64> offsets;
    // The number of an object is its place in the order of calls, as its offset is appended just
    // before the number is written. Adding or moving a call shifts the numbers that the references
    // rely on.
    auto object = [&](const QByteArray& text) {
        offsets.append(file.pos());
        file.write(QByteArray::number(offsets.size()) + " 0 obj\n" + text + "\nendobj\n");
    };
    // The comment of four bytes above 127 tells other tools that the file is binary.
    file.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    // 1 catalog, 2 page tree, then for each page: the page, its contents, its picture.
    object("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    // Refers to pages not yet written: page 0 is object 3 and page 1 is object 6, so the loop
    // below must write exactly three objects per page.
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(3 + 3 * i) + " 0 R ";
    object("<< /Type /Pages /Count " + QByteArray::number(pages) + " /Kids [" + kids + "] >>");
    // A PDF picture fills a square of 1 by 1; this matrix stretches it over the whole page of 595
    // by 842 points.
    const QByteArray contents = "q 595 0 0 842 0 0 cm /Im0 Do Q";
    for (int i = 0; i < pages; ++i) {
        const int page = 3 + 3 * i;
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents "
            + QByteArray::number(page + 1) + " 0 R /Resources << /XObject << /Im0 "
            + QByteArray::number(page + 2) + " 0 R >> >> >>");
        object(
            "<< /Length " + QByteArray::number(contents.size()) + " >>\nstream\n" + contents + "\nendstream");
        const QByteArray& jpeg = pictures[i % Distinct];
        object("<< /Type /XObject /Subtype /Image /Width 1240 /Height 1754 /ColorSpace /DeviceGray "
               "/BitsPerComponent 8 /Filter /DCTDecode /Length "
            + QByteArray::number(jpeg.size()) + " >>\nstream\n" + jpeg + "\nendstream");
    }
    const qint64 xref = file.pos();
    file.write("xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n");
    for (const qint64 offset : offsets)
        file.write(QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n");
    file.write("trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n");
    return file.flush() ? pages : 0;
}

// The page gets its size only from pageEntries, which should therefore hold a /MediaBox. The
// content can use the font under the name /F1.
QByteArray onePagePdf(const QByteArray& pageEntries, const QByteArray& content)
{
    return rawPdf({ "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R " + pageEntries
            + " /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>" });
}

// Each height becomes a bar of half a point centred on it, measured from the bottom of the page:
// x0 50, x1 500 and height 100 give "50.000 99.750 450.000 0.5 re f". The fixed format avoids
// exponents, which PDF numbers do not allow.
QByteArray rulesContent(double x0, double x1, const QList<double>& heights)
{
    QByteArray content = "0 0 0 rg\n";
    for (const double y : heights)
        content += QByteArray::number(x0, 'f', 3) + ' ' + QByteArray::number(y - 0.25, 'f', 3) + ' '
            + QByteArray::number(x1 - x0, 'f', 3) + " 0.5 re f\n";
    return content;
}

// Finds horizontal bars as runs of rows with at least 5 percent ink and gives their middles in
// rows from the top, finer than one row because partly covered rows weigh less.
QList<double> ruleMiddles(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    QList<double> ink(gray.height());
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* row = gray.constScanLine(y);
        double sum = 0;
        for (int x = 0; x < gray.width(); ++x)
            sum += 255 - row[x];
        // The share of black in the row: 0 for a white row, 1 for a black one.
        ink[y] = sum / (255.0 * std::max(1, gray.width()));
    }
    QList<double> middles;
    for (int y = 0; y < ink.size();) {
        if (ink[y] < 0.05) {
            ++y;
            continue;
        }
        const int first = y;
        double weight = 0;
        double moment = 0;
        for (; y < ink.size() && ink[y] >= 0.05; ++y) {
            weight += ink[y];
            // Rows 10 and 11 with ink 0.2 and 0.6 give (2 + 6.6) / 0.8 = 10.75.
            moment += ink[y] * y;
        }
        // A run that touches the top or bottom row may be cut off by the image edge, and its
        // middle would be wrong, so it is left out.
        if (first > 0 && y < ink.size())
            middles << moment / weight;
    }
    return middles;
}

// Gives the first pixel of a, row by row, with no similar pixel among the nine around the same
// place in b, or (-1, -1) if there is none. This tolerates a shift of one pixel. The search goes
// one way: a lone dark dot in b on white passes, since its white neighbours match.
QPoint beyondAPixel(const QImage& a, const QImage& b, int tolerance)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    const auto near = [tolerance](QRgb p, QRgb q) {
        return std::abs(qRed(p) - qRed(q)) <= tolerance && std::abs(qGreen(p) - qGreen(q)) <= tolerance
            && std::abs(qBlue(p) - qBlue(q)) <= tolerance;
    };
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = y.valid(col + dx, row + dy) && near(p, y.pixel(col + dx, row + dy));
            if (!found)
                return QPoint(col, row);
        }
    }
    return QPoint(-1, -1);
}
