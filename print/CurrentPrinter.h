#pragma once

#include <QString>

class QPrinter;

// The process-wide current printer. It starts as the system's default printer, taken the first
// time it is asked for, and then keeps whatever was chosen last, in a print dialog of the process
// or by DefinirImpressoraPadrao. While no printer is installed every call throws VexloError
// "There is no default printer currently selected"; a printer whose settings cannot be had
// throws "Operation not supported on selected printer".
QPrinter& CurrentPrinter();

// The current printer's device name.
QString ImpressoraPadrao();

// Whether two printer names name the same printer: letter case is ignored, as everywhere a
// printer's name is looked up.
bool MesmaImpressora(const QString& a, const QString& b);

// Makes the installed printer of that name current, letter case ignored, with the printer's
// default settings; a name not installed (an empty one included) makes the default current.
void DefinirImpressoraPadrao(const QString& xNome);
