#pragma once

#include <QByteArray>
#include <QString>

// The stamp is set in a standard PDF font with the WinAnsi encoding, which holds the letters of
// Portuguese and the other western languages. Text is brought into that set the same way on
// every path, so the PDF overlay and the drawn pages print the same characters.

// The text as the stamp's font prints it: a character outside the set becomes its letters
// without accents when it has them (ş: s, ﬁ: fi), else "?"; control characters become blanks.
QString StampPrintableText(const QString& text);

// The WinAnsi bytes of text that StampPrintableText gave.
QByteArray StampWinAnsi(const QString& printable);
