/*
 * Reads a QPrinter's settings into PrintChoices, works out which pages they select and turns them
 * into the options of a CUPS job. ReadPrintChoices draws both on Qt's own properties and on the
 * option list kept by Qt's CUPS engine, which is flat: name, value, name, value. pagesWithin holds
 * the ranges inside the document, and pageOrder and QueueJobOptions both build on it, so drawn and
 * queued prints start from the same pages.
 */
#include "PrintChoices.h"

#include "CupsJob.h"

#include <QPrintEngine>
#include <algorithm>

namespace {

// The key under which Qt's CUPS print engine keeps its options (Qt 5 and 6).
constexpr auto CupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Options read into fields of their own; the dialog's own page range is replaced by the one
// held within the document.
bool readElsewhere(const QByteArray& name)
{
    return name == "page-ranges" || name == "page-set" || name == "number-up" || name == "number-up-layout";
}

// DuplexAuto gives an empty string, as it settles on neither one side nor two.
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

QList<QPair<QByteArray, QByteArray>> QtCupsOptions(const QPrinter& printer)
{
    QList<QPair<QByteArray, QByteArray>> options;
    const QStringList list = printer.printEngine()->property(CupsOptionsKey).toStringList();
    // Steps through the list in pairs; a name left at the end without a value is skipped.
    for (qsizetype i = 0; i + 1 < list.size(); i += 2)
        options.append({ list[i].toUtf8(), list[i + 1].toUtf8() });
    return options;
}

// Puts the pair at the end of the list in place of the old one. An empty value removes the option
// and adds nothing.
void SetQtCupsOption(QPrinter& printer, const QByteArray& name, const QByteArray& value)
{
    QStringList list = printer.printEngine()->property(CupsOptionsKey).toStringList();
    // Names stand at even places. A match at an odd place is some other option's value that reads
    // the same, and removing two entries from there would shift the pairs after it.
    const qsizetype at = list.indexOf(QString::fromUtf8(name));
    if (at >= 0 && at % 2 == 0 && at + 1 < list.size())
        list.remove(at, 2);
    if (!value.isEmpty())
        list << QString::fromUtf8(name) << QString::fromUtf8(value);
    printer.printEngine()->setProperty(CupsOptionsKey, list);
}

void ClearQtCupsOptions(QPrinter& printer)
{
    printer.printEngine()->setProperty(CupsOptionsKey, QStringList());
}

// Page numbers are one-based, and no ranges at all means the whole document. In a document of 8
// pages, 3-5 and 7-20 become 3-5 and 7-8, while 9-12 drops out because its start, 9, lies past its
// end, cut to 8. The result is empty when no chosen page exists.
QPageRanges PrintChoices::pagesWithin(int pageCount) const
{
    QPageRanges within;
    if (pageCount < 1)
        return within;
    if (pages.isEmpty()) {
        within.addRange(1, pageCount);
        return within;
    }
    for (const QPageRanges::Range& range : pages.toRangeList()) {
        const int from = std::max(range.from, 1);
        const int to = std::min(range.to, pageCount);
        if (from <= to)
            within.addRange(from, to);
    }
    return within;
}

// Odd and even go by the page's number in the document, not by its place in the selection: 2-5
// with Odd gives 3, 5, and reversed 5, 3. The ranges come sorted and merged from QPageRanges, so a
// page named twice is listed once.
QList<int> PrintChoices::pageOrder(int pageCount) const
{
    QList<int> order;
    for (const QPageRanges::Range& range : pagesWithin(pageCount).toRangeList()) {
        for (int page = range.from; page <= range.to; ++page) {
            if ((pageSet == PageSet::Odd && page % 2 == 0) || (pageSet == PageSet::Even && page % 2 != 0))
                continue;
            order.append(page);
        }
    }
    if (reverse)
        std::reverse(order.begin(), order.end());
    return order;
}

PrintChoices ReadPrintChoices(const QPrinter& printer)
{
    PrintChoices choices;
    const bool toFile
        = printer.outputFormat() != QPrinter::NativeFormat || !printer.outputFileName().isEmpty();
    if (toFile)
        choices.outputFile = printer.outputFileName();
    else
        choices.printer = printer.printerName();
    // Outside a page range print, pages stays empty, which the other methods take as the whole
    // document.
    if (printer.printRange() == QPrinter::PageRange)
        choices.pages = printer.pageRanges();
    choices.reverse = printer.pageOrder() == QPrinter::LastPageFirst;
    choices.copies = std::max(printer.copyCount(), 1);
    choices.collate = printer.collateCopies();
    choices.grayscale = printer.colorMode() == QPrinter::GrayScale;
    const QPageLayout layout = printer.pageLayout();
    choices.paper = layout.pageSize();
    choices.orientation = layout.orientation();
    choices.duplex = printer.duplex();
    // What has a field of its own is taken out here, so that it does not travel a second time in
    // queueOptions. That leaves page-ranges for readElsewhere to stop at the last test. A
    // number-up that is not a number reads as 0 and is raised to 1.
    for (const auto& [name, value] : QtCupsOptions(printer)) {
        if (name == "page-set")
            choices.pageSet = value == "odd" ? PrintChoices::PageSet::Odd
                : value == "even"            ? PrintChoices::PageSet::Even
                                             : PrintChoices::PageSet::All;
        else if (name == "number-up")
            choices.pagesPerSheet = std::max(value.toInt(), 1);
        else if (name == "number-up-layout")
            choices.pagesPerSheetLayout = QString::fromUtf8(value);
        else if (!readElsewhere(name) && !value.isEmpty())
            choices.queueOptions.append({ name, value });
    }
    return choices;
}

// Sets most options only where the choices depart from the default. Pages 5-12 of an 8 page
// document are sent as 5-8; Print has Refusal check the selection first, so the range sent is not
// empty.
CupsJobOptions QueueJobOptions(const PrintChoices& choices, int pageCount)
{
    CupsJobOptions options;
    if (!choices.pages.isEmpty())
        options.pageRanges = choices.pagesWithin(pageCount).toString();
    options.copies = choices.copies;
    options.sides = sidesOf(choices.duplex);
    if (choices.pageSet != PrintChoices::PageSet::All)
        options.pageSet
            = choices.pageSet == PrintChoices::PageSet::Odd ? QStringLiteral("odd") : QStringLiteral("even");
    if (choices.reverse)
        options.outputOrder = QStringLiteral("reverse");
    // How copies are gathered matters from two copies on; with one, the option is not set.
    if (choices.copies > 1)
        options.multipleDocumentHandling = choices.collate
            ? QStringLiteral("separate-documents-collated-copies")
            : QStringLiteral("separate-documents-uncollated-copies");
    if (choices.grayscale)
        options.printColorMode = QStringLiteral("monochrome");
    if (choices.paper.isValid())
        options.mediaMillimetres = choices.paper.size(QPageSize::Millimeter);
    // Portrait is the queue's own default, under which it turns landscape pages to fit.
    if (choices.orientation == QPageLayout::Landscape)
        options.orientationRequested = 4;
    // The layout goes along only with several pages per sheet, so one left over from an earlier
    // choice has no effect at one page per sheet.
    options.numberUp = choices.pagesPerSheet;
    if (choices.pagesPerSheet > 1)
        options.numberUpLayout = choices.pagesPerSheetLayout;
    options.extra = choices.queueOptions;
    return options;
}
