#pragma once

#include "FDMemTable.h"

#include <QByteArray>
#include <QString>
#include <memory>

// The service's JSON answer as a new table: an array of objects (nested arrays flattened) or one
// object; the first object with members makes the text columns. Fails with VexloError when the
// answer is not JSON, is neither an object nor an array, or cannot be put into a table.
// An answer without any object with members gives a closed table.
std::unique_ptr<TFDMemTable> JsonToTable(const QString& json);
// The same from UTF-8 bytes (NUL-terminated, as a QByteArray's are), read where they are.
std::unique_ptr<TFDMemTable> JsonToTableUtf8(const QByteArray& utf8);

// The table as a compact JSON array, one object per row, for the table forms of Post and Put.
// The cursor is left where it was; values under edit and not posted are not sent.
QString TableToJson(const TFDMemTable& table);

// The text a cell receives from a JSON number: whole numbers of up to 15 digits as plain digits,
// others in the general format (15 significant digits) with the locale's decimal separator.
QString JsonNumberText(double value);

// A string in JSON form with the escapes the service is sent.
void appendJsonString(QString& out, const QString& text);
