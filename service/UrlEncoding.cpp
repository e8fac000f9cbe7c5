/*
 * Brings addresses into the form in which they go out, and derives from them an origin to compare
 * and a text to log. wireAddress() splits an address into authority, path and query and escapes
 * the last two by different rules through percentEncode(). Escapes already present are kept, so
 * callers first prepare single values with escapeQueryValue() or percentEncodeHeaderValue(), and
 * wireAddress() then leaves those escapes alone.
 */
#include "UrlEncoding.h"

#include "HexDigit.h"
#include "StampTemplate.h"

#include <QList>
#include <QUrl>

namespace {

bool isHexDigit(char c)
{
    return hexDigitValue(c) >= 0;
}

// The high half of the byte comes first: 0xC3 gives 12 and 3, written "%C3".
void appendEscaped(QByteArray& out, uchar byte)
{
    static const char hex[] = "0123456789ABCDEF";
    out.append('%');
    out.append(hex[byte >> 4]);
    out.append(hex[byte & 0xF]);
}

// By hand: an escape already in the address is copied as it is, where QByteArray::toPercentEncoding
// would escape its "%" again.
template<typename Special> QByteArray percentEncode(const QByteArray& utf8, Special isSpecial)
{
    QByteArray out;
    out.reserve(utf8.size() * 3 / 2);
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = uchar(utf8.at(i));
        // Both digits must lie inside the text, so "%4" at its end is no escape. A "%" that starts
        // none is in neither list of special characters and goes out as it stands. Blanks, control
        // characters and bytes above 0x7E are escaped below: "é" becomes "%C3%A9".
        if (c == '%' && i + 2 < utf8.size() && isHexDigit(utf8.at(i + 1)) && isHexDigit(utf8.at(i + 2))) {
            out.append(utf8.constData() + i, 3);
            i += 2;
        } else if (c < 0x21 || c > 0x7E || isSpecial(c)) {
            appendEscaped(out, c);
        } else {
            out.append(char(c));
        }
    }
    return out;
}

QByteArray encodePath(const QString& path)
{
    // "/" is not listed, so the separators between path segments stay.
    static const QByteArray special("\"#+<>?\\^`{|}");
    return percentEncode(path.toUtf8(), [](uchar c) { return special.contains(char(c)); });
}

QByteArray encodeQueryPart(const QByteArray& part)
{
    // "+" and "%" are not listed here; a value that means them literally must come through
    // escapeQueryValue().
    static const QByteArray special("\"'<>");
    return percentEncode(part, [](uchar c) { return special.contains(char(c)); });
}

// Only the first "=" of an item separates name and value; later ones stay in the value. So "w=(x =
// 5)&b" becomes "w=(x%20=%205)&b=".
QByteArray encodeQuery(const QString& query)
{
    QByteArray out;
    const QByteArray utf8 = query.toUtf8();
    const QList<QByteArray> items = utf8.split('&');
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out.append('&');
        const QByteArray& item = items.at(i);
        const qsizetype eq = item.indexOf('=');
        if (eq < 0) {
            // By hand, as no library writes it: a bare item goes as "item=", the service's form.
            out.append(encodeQueryPart(item)).append('=');
        } else {
            out.append(encodeQueryPart(item.left(eq))).append('=').append(encodeQueryPart(item.mid(eq + 1)));
        }
    }
    return out;
}

} // namespace

QByteArray wireAddress(const QString& address)
{
    QString rest = address;
    const qsizetype hash = rest.indexOf(u'#');
    if (hash >= 0)
        rest.truncate(hash);

    // Scheme and authority stay as they are; an address without "//" after its scheme has no
    // authority and is handed on unchanged (the transport then refuses its scheme).
    const qsizetype scheme = addressSchemeLength(rest);
    qsizetype pathStart = 0;
    if (scheme > 0 && rest.mid(scheme, 3) == QLatin1String("://")) {
        pathStart = scheme + 3;
        while (pathStart < rest.size() && rest.at(pathStart) != u'/' && rest.at(pathStart) != u'?')
            ++pathStart;
    } else {
        return rest.toUtf8();
    }

    QByteArray out = rest.left(pathStart).toUtf8();
    const qsizetype question = rest.indexOf(u'?', pathStart);
    const QString path = rest.mid(pathStart, question < 0 ? -1 : question - pathStart);
    out.append(path.isEmpty() ? QByteArray("/") : encodePath(path));
    if (question >= 0)
        out.append('?').append(encodeQuery(rest.mid(question + 1)));
    return out;
}

QString addressOrigin(const QString& address)
{
    const qsizetype scheme = addressSchemeLength(address);
    if (scheme == 0 || address.mid(scheme, 3) != QLatin1String("://"))
        return {};
    qsizetype end = scheme + 3;
    while (
        end < address.size() && address.at(end) != u'/' && address.at(end) != u'?' && address.at(end) != u'#')
        ++end;
    return address.left(end).toLower();
}

QString loggableAddress(const QString& address)
{
    QByteArray wire = wireAddress(address);
    if (const qsizetype cut = wire.indexOf('?'); cut >= 0)
        wire.truncate(cut);
    if (const qsizetype cut = wire.indexOf('#'); cut >= 0)
        wire.truncate(cut);
    const qsizetype authority = wire.indexOf("://");
    if (authority > 0) {
        const qsizetype start = authority + 3;
        qsizetype end = wire.indexOf('/', start);
        if (end < 0)
            end = wire.size();
        if (const qsizetype at = wire.lastIndexOf('@', end - 1); at >= start)
            wire.remove(start, at + 1 - start);
    }
    // Whatever is left that is not printable ASCII cannot add lines or terminal sequences.
    for (char& c : wire) {
        if (uchar(c) < 0x20 || uchar(c) > 0x7e)
            c = '?';
    }
    return QString::fromLatin1(wire);
}

// Unlike percentEncode(), this escapes the "%" of an existing escape again: "%41" becomes "%2541".
QByteArray percentEncodeHeaderValue(const QString& value)
{
    // Qt keeps the unreserved "~" as well; this encoding has always escaped it.
    return QUrl::toPercentEncoding(value, QByteArray(), QByteArrayLiteral("~"));
}

// To be applied once to a bare value, never to a whole address: a second pass turns "%25" into
// "%2525". Blanks and non-ASCII characters are left for encodeQuery().
QString escapeQueryValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'%':
            out += QLatin1String("%25");
            break;
        case u'#':
            out += QLatin1String("%23");
            break;
        case u'&':
            out += QLatin1String("%26");
            break;
        case u'+':
            out += QLatin1String("%2B");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Field values are encoded with the strict header encoding, which also escapes "/", "?", "&" and
// "=", so that a value cannot add a path segment or a query item.
QString expandStampAddress(const QString& addressTemplate, const StampFields& fields)
{
    return ExpandStamp(addressTemplate, fields,
        [](const QString& value) { return QString::fromLatin1(percentEncodeHeaderValue(value)); });
}
