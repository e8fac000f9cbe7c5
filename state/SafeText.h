#pragma once

#include <QString>

// Whether the Unicode line and paragraph separators (U+2028, U+2029) go too: a text that must stay
// one line to every reader replaces them; a terminal only needs the control characters gone.
enum class LineSeparators { Kept, Replaced };

// Text from outside (a service, a file, a printer) with each control character (C0, DEL, C1)
// replaced by `by`, so that it cannot start a line or move a terminal.
QString replaceControlCharacters(QString text, QChar by, LineSeparators separators = LineSeparators::Kept);
