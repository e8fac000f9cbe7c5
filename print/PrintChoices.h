#pragma once

#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPair>
#include <QPrinter>
#include <QString>

struct CupsJobOptions;

// What one print asks of the printer, as the print dialog left it in the printer: where it goes,
// which pages in which order, how many copies and how the sheets look. One value per confirmed
// dialog; it also says what a print was (printer, pages, copies) to whoever records it.
struct PrintChoices {
    enum class PageSet { All, Odd, Even };

    QString printer; // the queue's name; empty when the print goes to a file
    QString outputFile; // the file, when it goes to one
    QPageRanges pages; // counted from 1 as the user gave them; empty: all pages
    PageSet pageSet = PageSet::All; // by the document's page numbers
    bool reverse = false; // last page first
    int copies = 1;
    bool collate = true;
    bool grayscale = false;
    QPageSize paper;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    int pagesPerSheet = 1;
    QString pagesPerSheetLayout; // the queue's number-up-layout ("lrtb"); empty: its default
    // Other options the dialog set for the queue as its own (job and driver options), as they are.
    QList<QPair<QByteArray, QByteArray>> queueOptions;

    // The chosen ranges held within 1 to pageCount; empty when none of them is in the document.
    QPageRanges pagesWithin(int pageCount) const;
    // The document's pages (from 1) in the order one copy prints them: the ranges held within the
    // document, the page set applied by page number, last first when reversed.
    QList<int> pageOrder(int pageCount) const;
};

// Reads the choices from a printer that a print dialog has set up.
PrintChoices ReadPrintChoices(const QPrinter& printer);

// The choices as the queue's own job attributes, the pages held within 1 to pageCount.
CupsJobOptions QueueJobOptions(const PrintChoices& choices, int pageCount);

// Qt's print dialog keeps the CUPS options it chose (page set, pages per sheet, job and driver
// options) as name and value pairs in a property of the printer's engine that Qt does not
// publish; printers that print to a file have none.
QList<QPair<QByteArray, QByteArray>> QtCupsOptions(const QPrinter& printer);
void SetQtCupsOption(QPrinter& printer, const QByteArray& name, const QByteArray& value);
void ClearQtCupsOptions(QPrinter& printer);
