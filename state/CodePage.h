#pragma once

#include <QByteArray>
#include <QString>

// Conversions between text and an 8-bit code page, through iconv.
// Characters a code page cannot represent become a similar character or '?';
// bytes a code page does not define become '?'.

bool isKnownCodePage(const QString& codePage);
// Every byte, taken alone, is one character or one the page leaves undefined: no byte begins a
// longer sequence or switches a state (UTF-8, UTF-16, the East Asian pages fail).
bool isEightBitCodePage(const QString& codePage);

QByteArray toCodePage(const QString& text, const QString& codePage);
QString fromCodePage(const QByteArray& bytes, const QString& codePage);

// The same, with the configured code page.
QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);

// Decodes bytes in any charset iconv knows (UTF-8 and Latin-1 handled directly).
// Answers false in *ok and an empty text when the charset is unknown.
QString decodeCharset(const QByteArray& bytes, const QByteArray& charset, bool* ok = nullptr);
