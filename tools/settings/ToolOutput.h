#pragma once

#include "SafeText.h"

#include <QCoreApplication>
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

// The tool's one translation context: its texts are written once, in Portuguese as the
// program's windows, and each locale's catalogue gives them in its language.
struct TSettingsTool {
    Q_DECLARE_TR_FUNCTIONS(TSettingsTool)
};

// A text marked with QT_TRANSLATE_NOOP("TSettingsTool", ...), in the user's language.
inline QString ToolText(const char* text)
{
    return TSettingsTool::tr(text);
}
