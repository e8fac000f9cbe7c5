#pragma once

#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

class QImage;
class QPainter;
class QPdfWriter;

// One page of a generated PDF: its size and lines of text, each drawn at a point of the page
// (in points from the top left).
struct FixturePage {
    QPageSize size = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QList<QPair<QPointF, QString>> lines;
};

// A PDF that paint draws with QPdfWriter at one device unit per point, without margins, its
// first page of the size given; the painter's font is 14-pixel DejaVu Sans.
QByteArray paintPdf(const QPageSize& size, QPageLayout::Orientation orientation,
    const std::function<void(QPdfWriter&, QPainter&)>& paint);
// A PDF made with QPdfWriter from the pages.
QByteArray makePdf(const QList<FixturePage>& pages);
// count A4 pages, each with the line "Page N" near its top.
QByteArray makeNumberedPdf(int count);
// count A4 pages like makeNumberedPdf, page N also with a black square whose place tells N, so
// that N can be read from the page's picture when its text cannot be read (a printer's output).
QByteArray makeMarkedPdf(int count);
// The numbers of the marked pages in a PDF file, in the file's order; 0 for a page without a
// mark. Stops the test when the file cannot be rendered.
QList<int> markedPages(const QString& file);

// A PDF written by hand: the objects numbered from 1, the first the catalog, with a
// cross-reference table; for documents no writer makes (a page without a size).
QByteArray rawPdf(const QList<QByteArray>& objects);

// The text of each page of a PDF file as pdftotext reads it, blanks simplified.
QStringList pdfPageTexts(const QString& path);

// The PDF run through qpdf with options (the input and output files follow them); stops the
// test on error.
QByteArray runQpdf(const QByteArray& pdf, const QStringList& arguments);

// Writes a scanned-like PDF of about megabytes MB to path: A4 pages, each one grey JPEG of
// noisy paper with rows of darker marks (a few distinct pictures taken in turn, each page its
// own copy). Answers the page count; 0 when the file cannot be written.
int writeScannedPdf(const QString& path, qint64 megabytes);

// A one-page PDF written by hand: the page's entries (its /MediaBox, and a /Rotate or /CropBox)
// and its content stream, with Helvetica as /F1.
QByteArray onePagePdf(const QByteArray& pageEntries, const QByteArray& content);
// Content drawing black horizontal rules half a point high across x0..x1, their middles at the
// heights given (points, from the bottom as PDF counts).
QByteArray rulesContent(double x0, double x1, const QList<double>& heights);
// The middles of the horizontal rules in the image, in rows from its top, a run of inked rows
// each (ink weighed by darkness); runs cut by the image's edges are left out.
QList<double> ruleMiddles(const QImage& image);
// Where a differs from b by more than tolerance in a channel from every pixel of b within one
// pixel of the same place, or (-1, -1) when nowhere: the two agree within a pixel. The default
// tolerance lets glyph edges differ in shade, as the engine's two paths smooth them a little apart.
QPoint beyondAPixel(const QImage& a, const QImage& b, int tolerance = 96);
