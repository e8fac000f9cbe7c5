#pragma once

#include <QString>

// Removes every character up to U+0020 from both ends: blanks and control characters alike,
// which QString::trimmed would partly keep.
inline QString trimLowChars(const QString& value)
{
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && value.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && value.at(end - 1).unicode() <= 0x20)
        --end;
    return value.mid(begin, end - begin);
}
