#pragma once

#include <QString>
#include <optional>

// An optional sign ("+" or "-") and decimal digits, within 32 bits; nothing else (no blanks, no
// hex). How a cell's text, a user id and an answer's "ID" header read as an integer.
std::optional<int> parseInteger(const QString& text);
