/*
 * Turns QString text into the bytes of a named code page and back, through iconv with UTF-16LE on
 * the text side. The conversion functions share convert(), which keeps going past input iconv
 * rejects, so one bad character or byte costs a replacement and not the whole text. toAnsi() and
 * fromAnsi() take the page name from appConfig() at each call. An unknown page gives an empty
 * result, which looks the same as empty input; isKnownCodePage() tells the two apart beforehand.
 */
#include "CodePage.h"

#include "AppConfig.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

class IconvHandle {
public:
    IconvHandle(const QByteArray& to, const QByteArray& from)
        : m_handle(iconv_open(to.constData(), from.constData()))
    {
    }
    ~IconvHandle()
    {
        if (valid())
            iconv_close(m_handle);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    // iconv_open reports failure as the value -1 cast to iconv_t, not as null; such a handle must
    // not reach iconv or iconv_close.
    bool valid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_handle; }

private:
    iconv_t m_handle;
};

// Runs the conversion to its end; an input unit it cannot take (of unitSize bytes, or two
// for a surrogate pair) is skipped and the replacement is written in its place.
QByteArray convert(
    IconvHandle& cd, const char* data, size_t size, size_t unitSize, const QByteArray& replacement)
{
    QByteArray out;
    out.resize(qsizetype(size * 4 + 16));
    char* in = const_cast<char*>(data);
    size_t inLeft = size;
    char* dst = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd.get(), &in, &inLeft, &dst, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            // The offset is kept because resize may move the buffer, which would leave dst
            // pointing into the old one.
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            outLeft = size_t(out.size() - used);
            continue;
        }
        // EILSEQ or EINVAL: skip one unit and write the replacement.
        size_t skip = std::min(unitSize, inLeft);
        // A pair is dropped as a whole so that it yields one replacement, not two: U+1F600 lies in
        // memory as 3D D8 00 DE, hi reads 0xD83D, a high surrogate, and skip becomes 4.
        if (unitSize == 2 && inLeft >= 4) {
            const auto hi = char16_t(uchar(in[0]) | (uchar(in[1]) << 8));
            if (QChar::isHighSurrogate(hi))
                skip = 4;
        }
        in += skip;
        inLeft -= skip;
        if (outLeft < size_t(replacement.size()) + 8) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2 + replacement.size());
            dst = out.data() + used;
            outLeft = size_t(out.size() - used);
        }
        memcpy(dst, replacement.constData(), size_t(replacement.size()));
        dst += replacement.size();
        outLeft -= size_t(replacement.size());
        // Returns the descriptor to its initial state, so that the input after the skipped unit is
        // not read in a state left by the failure.
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
    // With no input, iconv writes whatever closing sequence a stateful charset needs; the resize
    // then drops the unused room.
    iconv(cd.get(), nullptr, nullptr, &dst, &outLeft);
    out.resize(dst - out.data());
    return out;
}

} // namespace

bool isKnownCodePage(const QString& codePage)
{
    if (codePage.trimmed().isEmpty())
        return false;
    IconvHandle cd(codePage.toLatin1(), "UTF-16LE");
    return cd.valid();
}

bool isEightBitCodePage(const QString& codePage)
{
    if (!isKnownCodePage(codePage))
        return false;
    // UTF-32LE gives four bytes for each character, so the room left in decoded tells how many
    // characters came out.
    IconvHandle cd("UTF-32LE", codePage.toLatin1());
    for (int b = 0; b < 256; ++b) {
        char byte = char(b);
        char32_t decoded[4] = {};
        char* in = &byte;
        size_t inLeft = 1;
        char* out = reinterpret_cast<char*>(decoded);
        size_t outLeft = sizeof decoded;
        // Each byte must be judged alone, without a state left by the one before.
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
        const bool converted = iconv(cd.get(), &in, &inLeft, &out, &outLeft) != size_t(-1);
        // EILSEQ: a byte the page does not define, which loads as '?'. EINVAL: the start of a
        // longer sequence.
        if (!converted && errno != EILSEQ)
            return false;
        // One character leaves 12 of the 16 bytes free. A byte that only switches a state writes
        // nothing and leaves 16, so the page fails.
        if (converted && (inLeft != 0 || outLeft != sizeof decoded - sizeof(char32_t)))
            return false;
    }
    return true;
}

QByteArray toCodePage(const QString& text, const QString& codePage)
{
    if (text.isEmpty())
        return {};
    IconvHandle cd(codePage.toLatin1() + "//TRANSLIT", "UTF-16LE");
    if (!cd.valid())
        return {};
    return convert(cd, reinterpret_cast<const char*>(text.utf16()), size_t(text.size()) * 2, 2, "?");
}

QString fromCodePage(const QByteArray& bytes, const QString& codePage)
{
    if (bytes.isEmpty())
        return {};
    IconvHandle cd("UTF-16LE", codePage.toLatin1());
    if (!cd.valid())
        return {};
    // The replacement is '?' as one UTF-16LE unit; its length is given because the second byte is
    // zero.
    const QByteArray utf16 = convert(cd, bytes.constData(), size_t(bytes.size()), 1, QByteArray("?\0", 2));
    return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
}

QByteArray toAnsi(const QString& text)
{
    return toCodePage(text, appConfig().codePage);
}

QString fromAnsi(const QByteArray& bytes)
{
    return fromCodePage(bytes, appConfig().codePage);
}

QString decodeCharset(const QByteArray& bytes, const QByteArray& charset, bool* ok)
{
    // Only an unknown charset clears this: malformed bytes become replacement characters and still
    // count as success.
    if (ok)
        *ok = true;
    const QByteArray name = charset.trimmed().toUpper();
    if (name.isEmpty() || name == "UTF-8" || name == "UTF8")
        return QString::fromUtf8(bytes);
    if (name == "ISO-8859-1" || name == "LATIN1" || name == "ISO8859-1")
        return QString::fromLatin1(bytes);
    IconvHandle cd("UTF-16LE", name);
    if (!cd.valid()) {
        if (ok)
            *ok = false;
        return {};
    }
    // The replacement is U+FFFD in UTF-16LE, low byte first, so damaged input stays distinct from
    // a real '?'.
    const QByteArray utf16
        = convert(cd, bytes.constData(), size_t(bytes.size()), 1, QByteArray("\xFD\xFF", 2));
    return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
}
