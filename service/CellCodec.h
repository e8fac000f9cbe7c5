#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstddef>
#include <memory>
#include <vector>

// Turns cell text into bytes of one 8-bit code page and back, with the same replacements as
// toCodePage/fromCodePage. Each character is converted once through iconv and remembered, so a
// table of millions of cells does not open a converter per cell. Not shared between threads.
class CellCodec {
public:
    // The codec of a code page, made on first use on this thread.
    static std::shared_ptr<CellCodec> forCodePage(const QString& codePage);

    explicit CellCodec(const QString& codePage);
    CellCodec(const CellCodec&) = delete;
    CellCodec& operator=(const CellCodec&) = delete;

    const QString& codePage() const { return m_codePage; }

    // Appends the code-page form of UTF-8 text to out, stopping before maxBytes are exceeded.
    void appendUtf8(const char* utf8, std::size_t size, std::size_t maxBytes, QByteArray& out);
    QByteArray encode(const QString& text, qsizetype maxBytes);
    QString decode(const char* bytes, std::size_t size) const;

private:
    QByteArray encodeCodePoint(char32_t cp);

    QString m_codePage;
    bool m_singleByte = true;
    bool m_asciiIdentity = true;
    // Per BMP code point: the single byte it becomes, kUnknown or kLong (held in m_long).
    std::vector<short> m_bmp;
    QHash<char32_t, QByteArray> m_long;
    char16_t m_decode[256] = {};
};
