#include "CellCodec.h"

#include "CodePage.h"
#include "Utf8Text.h"

#include <QMutex>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

constexpr short kUnknown = -1;
constexpr short kLong = -2;

// Decodes one UTF-8 sequence by the shared rules; a byte that starts no valid sequence (stray,
// overlong, surrogate, beyond U+10FFFF, cut short) yields U+FFFD and is skipped alone, as
// QString::fromUtf8 reads it.
char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end)
{
    const Utf8Char c = decodeUtf8(
        std::string_view(reinterpret_cast<const char*>(p), std::size_t(end - p)), 0);
    if (c.length == 0) {
        ++p;
        return 0xFFFD;
    }
    p += c.length;
    return c.code;
}

// Copies the leading ASCII bytes of at most size bytes, a word at a time: short cells are the
// common case, and a library copy call per cell costs more than the copy.
std::size_t copyAscii(const unsigned char* from, std::size_t size, char* to)
{
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, from + i, 8);
        if (word & kHighBits)
            break;
        std::memcpy(to + i, &word, 8);
    }
    for (; i < size && from[i] < 0x80; ++i)
        to[i] = char(from[i]);
    return i;
}

// What a code page is found to be by asking iconv some 800 times. Every thread makes its own
// codec, and a service call runs on a thread of its own, so this is learnt once per process.
struct PageShape {
    bool singleByte = true;
    bool asciiIdentity = true;
    char16_t decode[256] = {};
};

std::unique_ptr<PageShape> probePage(const QString& codePage)
{
    auto shape = std::make_unique<PageShape>();
    // In an 8-bit page any two bytes are two characters; a page where some pair makes one
    // character (UTF-8, the East Asian pages) takes the slow path through iconv per cell.
    for (int b = 0x80; b <= 0xFF && shape->singleByte; ++b) {
        for (const char second : { '\x30', '\x41', '\x80', '\xA1' }) {
            const char pair[2] = { char(b), second };
            if (fromCodePage(QByteArray(pair, 2), codePage).size() != 2) {
                shape->singleByte = false;
                break;
            }
        }
    }
    QByteArray ascii;
    for (int b = 1; b < 0x80; ++b)
        ascii.append(char(b));
    shape->asciiIdentity = toCodePage(QString::fromLatin1(ascii), codePage) == ascii
        && fromCodePage(ascii, codePage) == QString::fromLatin1(ascii);
    if (!shape->singleByte)
        return shape;
    for (int b = 0; b < 256; ++b) {
        const QString text = b == 0 ? QString(QChar(0)) : fromCodePage(QByteArray(1, char(b)), codePage);
        shape->decode[b] = text.size() == 1 ? text.at(0).unicode() : u'?';
    }
    return shape;
}

const PageShape& pageShape(const QString& codePage)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const PageShape>> shapes;
    const QMutexLocker lock(&mutex);
    auto& shape = shapes[codePage.toUpper()];
    if (!shape)
        shape = probePage(codePage);
    return *shape;
}

} // namespace

std::shared_ptr<CellCodec> CellCodec::forCodePage(const QString& codePage)
{
    thread_local QHash<QString, std::shared_ptr<CellCodec>> codecs;
    auto& codec = codecs[codePage.toUpper()];
    if (!codec)
        codec = std::make_shared<CellCodec>(codePage);
    return codec;
}

CellCodec::CellCodec(const QString& codePage)
    : m_codePage(codePage)
    , m_bmp(0x10000, kUnknown)
{
    const PageShape& shape = pageShape(codePage);
    m_singleByte = shape.singleByte;
    m_asciiIdentity = shape.asciiIdentity;
    std::copy(std::begin(shape.decode), std::end(shape.decode), std::begin(m_decode));
}

QByteArray CellCodec::encodeCodePoint(char32_t cp)
{
    if (cp < 0x10000 && m_bmp[cp] >= 0)
        return QByteArray(1, char(m_bmp[cp]));
    if (cp < 0x10000 && m_bmp[cp] == kLong)
        return m_long.value(cp);
    if (cp >= 0x10000) {
        const auto found = m_long.constFind(cp);
        if (found != m_long.constEnd())
            return *found;
    }
    QByteArray bytes;
    if (cp == 0)
        bytes = QByteArray(1, '\0');
    else if (cp >= 0xD800 && cp <= 0xDFFF)
        bytes = QByteArray(1, '?');
    else
        bytes = toCodePage(QString::fromUcs4(&cp, 1), m_codePage);
    if (bytes.isEmpty())
        bytes = QByteArray(1, '?');
    if (cp < 0x10000 && bytes.size() == 1) {
        m_bmp[cp] = static_cast<unsigned char>(bytes.at(0));
    } else {
        if (cp < 0x10000)
            m_bmp[cp] = kLong;
        m_long.insert(cp, bytes);
    }
    return bytes;
}

void CellCodec::appendUtf8(const char* utf8, std::size_t size, std::size_t maxBytes, QByteArray& out)
{
    if (!m_singleByte) {
        out.append(encode(QString::fromUtf8(utf8, qsizetype(size)), qsizetype(maxBytes)));
        return;
    }
    // A character that becomes one byte takes at most the bytes it had in UTF-8, so the text fits
    // in its own size until some character becomes several bytes.
    const qsizetype start = out.size();
    std::size_t room = std::min(size, maxBytes);
    out.resize(start + qsizetype(room));
    char* dst = out.data() + start;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    const auto* end = p + size;
    std::size_t written = 0;
    while (p < end && written < maxBytes) {
        if (m_asciiIdentity && *p < 0x80) {
            const std::size_t copied = copyAscii(
                p, std::min<std::size_t>(std::size_t(end - p), maxBytes - written), dst + written);
            p += copied;
            written += copied;
            continue;
        }
        const char32_t cp = nextCodePoint(p, end);
        if (cp < 0x10000 && m_bmp[cp] >= 0) {
            dst[written++] = char(m_bmp[cp]);
            continue;
        }
        const QByteArray bytes = encodeCodePoint(cp);
        const std::size_t take = std::min<std::size_t>(std::size_t(bytes.size()), maxBytes - written);
        const std::size_t needed
            = written + take + std::min<std::size_t>(std::size_t(end - p), maxBytes - written - take);
        if (needed > room) {
            room = needed;
            out.resize(start + qsizetype(room));
            dst = out.data() + start;
        }
        std::memcpy(dst + written, bytes.constData(), take);
        written += take;
    }
    if (written != room)
        out.resize(start + qsizetype(written));
}

QByteArray CellCodec::encode(const QString& text, qsizetype maxBytes)
{
    if (!m_singleByte) {
        QByteArray bytes = toCodePage(text, m_codePage);
        bytes.truncate(maxBytes);
        return bytes;
    }
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(std::min(utf8.size(), maxBytes));
    appendUtf8(utf8.constData(), std::size_t(utf8.size()), std::size_t(maxBytes), out);
    return out;
}

QString CellCodec::decode(const char* bytes, std::size_t size) const
{
    if (size == 0)
        return QString(QLatin1String(""));
    if (!m_singleByte)
        return fromCodePage(QByteArray(bytes, qsizetype(size)), m_codePage);
    QString text(qsizetype(size), Qt::Uninitialized);
    auto* dst = reinterpret_cast<char16_t*>(text.data());
    for (std::size_t i = 0; i < size; ++i)
        dst[i] = m_decode[static_cast<unsigned char>(bytes[i])];
    return text;
}
