/*
 * Prints a document either by sending its PDF bytes to a CUPS queue or by drawing its pages with a
 * QPainter, as toQueue decides from the printer's settings. The other Print overloads end in the
 * one that takes PrintChoices, which asks Refusal first and then goes one of the two ways. A stamp
 * has to be set before Print, since a queue needs a PDF that is already stamped while drawn pages
 * get it painted on. Bad indices and refused choices are thrown as VexloError.
 */
#include "PdfDocumentPrinter.h"

#include "CupsJob.h"
#include "Log.h"
#include "PdfDocument.h"
#include "PdfStamp.h"
#include "PrintChoices.h"
#include "StampPainter.h"
#include "VexloError.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrinter>
#include <cmath>

namespace {

[[noreturn]] void outOfRange(const char* argument, int value)
{
    throw VexloError(
        QCoreApplication::translate("PdfDocumentPrinter", "Function argument \"%1\" (%2) out of range")
            .arg(QLatin1String(argument))
            .arg(value));
}

}

// Compares the height to width ratios to find which side of the box limits the page, then shrinks
// the other. A page of 100 by 200 points in a box of 300 by 300 has ratio 2 against 1: the height
// stays 300, the width becomes 300 * 1 / 2 = 150, and the left edge moves in by 75.
QRect FitRect(QSizeF pagePoints, const QRect& box)
{
    // Also keeps zero widths and heights out of the divisions below.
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

// Zero for a null document makes the Print overloads throw before m_document is used: the index
// check fails, or Refusal finds no page to print.
int TPdfDocumentPrinter::pageCount() const
{
    return m_document ? m_document->pageCount() : 0;
}

// The two belong together: Print looks at m_stamp to see whether a stamp is wanted and then sends
// m_stamped, so both must come from the same stamp.
void TPdfDocumentPrinter::SetStamp(const TPrintStamp& stamp, PdfStampResult stamped)
{
    m_stamp = stamp;
    m_stamped = std::move(stamped);
}

// Works on a copy and stores it at the very end, so a stamp that fails leaves the one set earlier
// in place.
void TPdfDocumentPrinter::PrepareStamp(const TPrintStamp& stamp)
{
    // Its font and code are made here on every path, so that one that cannot be made refuses the
    // print before it counts.
    TPrintStamp prepared = stamp;
    if (const QString error = PrepareStampDrawing(prepared); !error.isEmpty())
        throw VexloError(error);
    PdfStampResult stamped;
    // For a file the stamped PDF stays empty. If the printer is then switched to a queue, Print
    // throws instead of sending the document, so the target has to be settled before this call.
    if (!prepared.isEmpty() && toQueue()) {
        stamped = StampPdf(m_document ? m_document->bytes() : QByteArrayView(), prepared);
        if (!stamped.ok())
            throw VexloError(stamped.error);
    }
    SetStamp(prepared, std::move(stamped));
}

bool TPdfDocumentPrinter::Print()
{
    return Print(0, pageCount() - 1);
}

bool TPdfDocumentPrinter::Print(int FromPage, int ToPage)
{
    m_jobId = 0;
    if (FromPage < 0)
        outOfRange("FromPage", FromPage);
    // Print() on a document without pages arrives here as 0 to -1 and is reported as a bad ToPage.
    if (ToPage < FromPage || ToPage >= pageCount())
        outOfRange("ToPage", ToPage);
    // The printer's other settings still hold. Print(2, 4) sets the one-based range 3-5, and if
    // the printer's options ask for odd pages, 3 and 5 are left.
    PrintChoices choices = ReadPrintChoices(m_printer);
    choices.pages = QPageRanges();
    choices.pages.addRange(FromPage + 1, ToPage + 1);
    return Print(choices);
}

// Asks the printer anew at each call and keeps no answer. PrepareStamp, Refusal and Print each
// rely on it, so they agree only while the printer's format, file name and printer name stay the
// same.
bool TPdfDocumentPrinter::toQueue() const
{
    return m_printer.outputFormat() == QPrinter::NativeFormat && m_printer.outputFileName().isEmpty()
        && IsCupsQueue(m_printer.printerName());
}

// The checks on the chosen pages and on several pages per sheet come first because they apply to
// both targets; those after the toQueue return concern drawn pages alone. A range that covers the
// whole document, such as 1-10 of 10 pages, passes as the whole document.
QString TPdfDocumentPrinter::Refusal(const PrintChoices& choices) const
{
    if (choices.pageOrder(pageCount()).isEmpty()) {
        const QString chosen = choices.pages.isEmpty()
            ? QCoreApplication::translate("PdfDocumentPrinter", "todas")
            : choices.pages.toString();
        const QString set = choices.pageSet == PrintChoices::PageSet::Odd
            ? QCoreApplication::translate("PdfDocumentPrinter", ", só as ímpares")
            : choices.pageSet == PrintChoices::PageSet::Even
            ? QCoreApplication::translate("PdfDocumentPrinter", ", só as pares")
            : QString();
        // The count is filled in first; chosen and set then go in together, in one pass, so
        // neither text is searched for place markers.
        return QCoreApplication::translate("PdfDocumentPrinter",
            "Nenhuma página do documento (%1 no total) está entre as páginas escolhidas (%2%3). "
            "Escolha outras páginas.")
            .arg(pageCount())
            .arg(chosen, set);
    }
    // A queue counts the chosen pages in sheets once it puts several pages on one.
    if (choices.pagesPerSheet > 1
        && (choices.pageSet != PrintChoices::PageSet::All
            || choices.pageOrder(pageCount()).size() != pageCount()))
        return QCoreApplication::translate("PdfDocumentPrinter",
            "Várias páginas numa folha só se imprimem com o documento inteiro. "
            "Escolha todas as páginas ou uma página por folha.");
    if (toQueue())
        return QString();
    if (choices.pagesPerSheet > 1)
        return QCoreApplication::translate("PdfDocumentPrinter",
            "A impressão em arquivo não põe várias páginas numa folha. "
            "Escolha uma página por folha ou uma impressora.");
    if (choices.duplex == QPrinter::DuplexLongSide || choices.duplex == QPrinter::DuplexShortSide)
        return QCoreApplication::translate("PdfDocumentPrinter",
            "A impressão em arquivo não imprime frente e verso. "
            "Escolha só a frente ou uma impressora.");
    return QString();
}

bool TPdfDocumentPrinter::Print(const PrintChoices& choices)
{
    // Cleared before anything can throw, so a print that fails does not leave the id of the one
    // before it.
    m_jobId = 0;
    if (const QString refusal = Refusal(choices); !refusal.isEmpty())
        throw VexloError(refusal);
    if (toQueue()) {
        // A stamped print never goes out without its stamp.
        if (!m_stamp.isEmpty() && (!m_stamped.ok() || m_stamped.pdf.isEmpty()))
            throw VexloError(QCoreApplication::translate(
                "PdfDocumentPrinter", "The stamped document was not prepared; nothing was printed."));
        // The views own no bytes: the document and m_stamped must stay unchanged until
        // SubmitPdfJob returns.
        const QList<QByteArrayView> pdf = m_stamp.isEmpty() ? QList<QByteArrayView> { m_document->bytes() }
                                                            : m_stamped.pieces(m_document->bytes());
        // The PDF goes out with all its pages; it is QueueJobOptions that tells the queue which of
        // them to print, in what order and how many times.
        m_jobId
            = SubmitPdfJob(m_printer.printerName(), pdf, QueueJobOptions(choices, pageCount()), m_progress);
        return true;
    }
    // Nor without its code.
    if (const QString error = PrepareStampDrawing(m_stamp); !error.isEmpty())
        throw VexloError(error);
    // A device that makes no copies of its own gets each one drawn.
    const int copies = m_printer.supportsMultipleCopies() ? 1 : choices.copies;
    drawPages(choices.pageOrder(pageCount()), copies, choices.collate);
    return true;
}

// Lays out the full run of sheets before drawing. Pages 1 and 2 in two copies become 1, 2, 1, 2
// when collated and 1, 1, 2, 2 when not; order holds one-based page numbers.
void TPdfDocumentPrinter::drawPages(const QList<int>& order, int copies, bool collate)
{
    QList<int> sheets;
    for (int copy = 0; copy < (collate ? copies : 1); ++copy) {
        for (const int page : order)
            sheets.append(QList<int>(collate ? 1 : copies, page));
    }
    const QString target
        = m_printer.outputFileName().isEmpty() ? m_printer.printerName() : m_printer.outputFileName();
    QPainter painter;
    if (!painter.begin(&m_printer)) {
        const QString message
            = QCoreApplication::translate("PdfDocumentPrinter", "The print could not be started on \"%1\"")
                  .arg(target);
        qCWarning(lcPrint).noquote() << "print failed:" << message;
        throw VexloError(message);
    }
    qCInfo(lcPrint).noquote()
        << QStringLiteral("drawing %1 sheets for \"%2\"").arg(sheets.size()).arg(target);
    // The painter's origin is the printable area's top left. Pages turned against the paper are
    // fitted into the same box: smaller, never cut off.
    const QRect box(QPoint(0, 0), m_printer.pageRect(QPrinter::DevicePixel).size().toSize());
    try {
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            // Beginning the painter already opened the first page, so a new page before it would
            // leave a blank sheet.
            if (i > 0)
                m_printer.newPage();
            const int page = sheets[i] - 1;
            const QRect fitted = FitRect(m_document->pageSize(page), box);
            m_document->drawPage(painter, page, fitted, TPdfDocument::RenderMode::Print);
            // Drawn after the page and into the same rectangle, so the stamp lies on top of the
            // content and shrinks with it.
            DrawPrintStamp(painter, fitted, m_document->pageSize(page), m_stamp);
        }
    } catch (...) {
        // The pages drawn so far still print.
        painter.end();
        throw;
    }
    painter.end();
}
