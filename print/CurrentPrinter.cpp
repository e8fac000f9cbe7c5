#include "CurrentPrinter.h"

#include "PrintChoices.h"
#include "VexloError.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Never destroyed: it outlives every window, and a printer torn down after the application
// would reach into the print support that is already gone.
QPrinter* current = nullptr;

QPrinterInfo defaultPrinterInfo()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw VexloError(
            QCoreApplication::translate("CurrentPrinter", "There is no default printer currently selected"));
    return info;
}

QPrinterInfo installedPrinter(const QString& name)
{
    if (!name.isEmpty()) {
        for (const QString& installed : QPrinterInfo::availablePrinterNames()) {
            if (MesmaImpressora(installed, name))
                return QPrinterInfo::printerInfo(installed);
        }
    }
    return defaultPrinterInfo();
}

QPrinter& checked(QPrinter& printer)
{
    if (!printer.isValid())
        throw VexloError(
            QCoreApplication::translate("CurrentPrinter", "Operation not supported on selected printer"));
    return printer;
}

// The printer object stays the same (print dialogs hold it); its settings go back to the
// chosen printer's defaults, and a file target chosen earlier goes back to the printer.
void select(QPrinter& printer, const QPrinterInfo& info)
{
    printer.setOutputFileName(QString());
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(info.printerName());
    printer.setCopyCount(1);
    printer.setCollateCopies(true);
    printer.setPageSize(info.defaultPageSize());
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDuplex(info.defaultDuplexMode());
    printer.setColorMode(info.defaultColorMode());
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(0, 0);
    printer.setPageOrder(QPrinter::FirstPageFirst);
    // The dialog's queue options (page set, pages per sheet, driver settings) were the other one's.
    ClearQtCupsOptions(printer);
}

}

QPrinter& CurrentPrinter()
{
    if (!current)
        current = new QPrinter(defaultPrinterInfo(), QPrinter::HighResolution);
    return checked(*current);
}

QString ImpressoraPadrao()
{
    return CurrentPrinter().printerName();
}

void DefinirImpressoraPadrao(const QString& xNome)
{
    const QPrinterInfo info = installedPrinter(xNome);
    if (!current)
        current = new QPrinter(info, QPrinter::HighResolution);
    else
        select(*current, info);
    checked(*current);
}

bool MesmaImpressora(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
