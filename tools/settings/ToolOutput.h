#pragma once

#include "SafeText.h"

#include <QString>
#include <QTextStream>
#include <cstdio>

// The settings tool's exit statuses and its two output streams, one of each for the whole tool so
// that what its parts write comes out in the order written.
inline constexpr int kUsageExit = 2;
inline constexpr int kFailExit = 1;

inline QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

inline QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Text from files, from the service and from documents: nothing in it moves the terminal.
inline QString Printable(QString text)
{
    return replaceControlCharacters(std::move(text), QChar::ReplacementCharacter);
}
