/*
 * Prints a page range of a PDF in one of two ways: a CUPS queue gets the PDF bytes as a job, while
 * other targets get the pages painted one by one. The way is picked from the printer's settings at
 * the moment of the call. A stamp has to be set before Print: the queue needs bytes already
 * stamped, which PrepareStamp makes, while the painted way draws the stamp over each page.
 */
#include "PdfDocumentPrinter.h"

#include "CupsJob.h"
#include "Log.h"
#include "PdfDocument.h"
#include "PdfStamp.h"
#include "StampPainter.h"
#include "VexloError.h"

#include <QPainter>
#include <QPrinter>
#include <cmath>

namespace {

[[noreturn]] void outOfRange(const char* argument, int value)
{
    throw VexloError(
        QStringLiteral("Function argument \"%1\" (%2) out of range").arg(QLatin1String(argument)).arg(value));
}

// The words are the IPP keywords for sides; DuplexAuto gives an empty string, so no choice is
// named.
QString sidesOf(QPrinter::DuplexMode duplex)
{
    switch (duplex) {
    case QPrinter::DuplexNone:
        return QStringLiteral("one-sided");
    case QPrinter::DuplexLongSide:
        return QStringLiteral("two-sided-long-edge");
    case QPrinter::DuplexShortSide:
        return QStringLiteral("two-sided-short-edge");
    case QPrinter::DuplexAuto:
        break;
    }
    return QString();
}

}

// Gives the largest centred rectangle of the page's proportions inside the box. A 100 x 200 page
// in a 300 x 300 box has pageRatio 2 and boxRatio 1, so the width becomes 300 * 1 / 2 = 150 and
// the left edge moves in by 75. A side of zero or less gives an empty rectangle.
QRect FitRect(QSizeF pagePoints, const QRect& box)
{
    if (box.width() <= 0 || box.height() <= 0 || pagePoints.width() <= 0 || pagePoints.height() <= 0)
        return QRect();
    const double pageRatio = pagePoints.height() / pagePoints.width();
    const double boxRatio = double(box.height()) / box.width();
    double width = box.width();
    double height = box.height();
    if (boxRatio >= pageRatio)
        height = box.height() * pageRatio / boxRatio;
    else
        width = box.width() * boxRatio / pageRatio;
    const double left = box.left() + (box.width() - width) / 2;
    const double top = box.top() + (box.height() - height) / 2;
    return QRect(
        int(std::round(left)), int(std::round(top)), int(std::round(width)), int(std::round(height)));
}

TPdfDocumentPrinter::TPdfDocumentPrinter(const TPdfDocument* document, QPrinter& printer)
    : m_document(document)
    , m_printer(printer)
{
}

int TPdfDocumentPrinter::pageCount() const
{
    return m_document ? m_document->pageCount() : 0;
}

void TPdfDocumentPrinter::SetStamp(const TPrintStamp& stamp, QByteArray stampedPdf)
{
    m_stamp = stamp;
    m_stampedPdf = std::move(stampedPdf);
}

// Failed stamping throws before SetStamp, so the earlier stamp and bytes stay as they were. Bytes
// are made only for a queue, so the printer and its output format must be chosen before this call.
void TPdfDocumentPrinter::PrepareStamp(const TPrintStamp& stamp)
{
    QByteArray stamped;
    if (!stamp.isEmpty() && toQueue()) {
        PdfStampResult result = StampPdf(m_document ? m_document->bytes() : QByteArrayView(), stamp);
        if (!result.ok())
            throw VexloError(result.error);
        stamped = std::move(result.pdf);
    }
    SetStamp(stamp, std::move(stamped));
}

bool TPdfDocumentPrinter::toQueue() const
{
    return m_printer.outputFormat() == QPrinter::NativeFormat && IsCupsQueue(m_printer.printerName());
}

bool TPdfDocumentPrinter::Print()
{
    return Print(0, pageCount() - 1);
}

bool TPdfDocumentPrinter::Print(int FromPage, int ToPage)
{
    // Cleared first, so that a refused, failed or painted print does not keep an earlier job's
    // number.
    m_jobId = 0;
    if (FromPage < 0)
        outOfRange("FromPage", FromPage);
    // Without a document, or with an empty one, pageCount() is 0 and every ToPage is refused here,
    // so the code below can use m_document unchecked.
    if (ToPage < FromPage || ToPage >= pageCount())
        outOfRange("ToPage", ToPage);
    if (toQueue())
        printToQueue(FromPage, ToPage);
    else
        drawPages(FromPage, ToPage);
    return true;
}

void TPdfDocumentPrinter::printToQueue(int FromPage, int ToPage)
{
    CupsJobOptions options;
    // The job counts pages from 1: indices 0 to 4 become pages 1 to 5.
    options.firstPage = FromPage + 1;
    options.lastPage = ToPage + 1;
    options.copies = m_printer.copyCount();
    options.sides = sidesOf(m_printer.duplex());
    // A stamped print never goes out without its stamp.
    if (!m_stamp.isEmpty() && m_stampedPdf.isEmpty())
        throw VexloError(QStringLiteral("The stamped document was not prepared; nothing was printed."));
    // Only a view: the bytes stay owned by the document or by m_stampedPdf.
    const QByteArrayView pdf = m_stamp.isEmpty() ? m_document->bytes() : QByteArrayView(m_stampedPdf);
    m_jobId = SubmitPdfJob(m_printer.printerName(), pdf, options);
}

void TPdfDocumentPrinter::drawPages(int FromPage, int ToPage)
{
    QPainter painter;
    if (!painter.begin(&m_printer)) {
        const QString target
            = m_printer.outputFileName().isEmpty() ? m_printer.printerName() : m_printer.outputFileName();
        const QString message = QStringLiteral("The print could not be started on \"%1\"").arg(target);
        qCWarning(lcPrint).noquote() << "print failed:" << message;
        throw VexloError(message);
    }
    qCInfo(lcPrint).noquote() << QStringLiteral("drawing pages %1 to %2 for \"%3\"")
                                     .arg(FromPage + 1)
                                     .arg(ToPage + 1)
                                     .arg(m_printer.outputFileName().isEmpty() ? m_printer.printerName()
                                                                               : m_printer.outputFileName());
    // The painter's origin is the printable area's top left. Pages turned against the paper are
    // fitted into the same box: smaller, never cut off.
    const QRect box(QPoint(0, 0), m_printer.pageRect(QPrinter::DevicePixel).size().toSize());
    try {
        for (int page = FromPage; page <= ToPage; ++page) {
            // QPainter::begin has already opened the first page; a call for it too would put out a
            // blank sheet.
            if (page > FromPage)
                m_printer.newPage();
            const QRect target = FitRect(m_document->pageSize(page), box);
            m_document->drawPage(painter, page, target, TPdfDocument::RenderMode::Print);
            // Comes after the page, so that the stamp lies on top of its content.
            DrawPrintStamp(painter, target, m_document->pageSize(page), m_stamp);
        }
    } catch (...) {
        // The pages drawn so far still print.
        painter.end();
        throw;
    }
    painter.end();
}
