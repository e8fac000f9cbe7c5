#pragma once

#include <QFont>
#include <QString>

// The stamp is set in DejaVu Sans, loaded from its file on the first stamped print (not at
// start-up) and embedded in each stamped job as a subset, so that any name prints as written.
// Both the PDF overlay and the drawn pages use it, through the same painter code.

// Where the font is read from (Debian's fonts-dejavu-core).
inline constexpr char StampFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The stamp's font at pixelSize, without fallback to other fonts. Empty error when it loaded;
// otherwise why not, in words. Safe from any thread.
QFont StampFont(int pixelSize, QString* error = nullptr);

// The text as the stamp's font prints it: composed (NFC), control characters as blanks, and
// each character the font lacks as U+FFFD.
QString StampPrintableText(const QString& text);
