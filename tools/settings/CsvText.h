#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// Rows as CSV for a spreadsheet: a UTF-8 byte-order mark first, so that it is not read in the
// system's 8-bit code page; cells split by separator, lines ended by CR LF; a cell a
// spreadsheet would run as a formula starts with an apostrophe.
QString CsvText(const QList<QStringList>& rows, QChar separator);

// A character that can split cells: not a quote, not an end of line.
bool IsCsvSeparator(QChar c);
