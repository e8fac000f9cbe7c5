#pragma once

#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <functional>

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
