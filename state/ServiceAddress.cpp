/*
 * Brings an address into the form requests use and judges it. isUsableBaseUrl() adds a route's
 * slash, normalises the result and has isSpokenAddress() test its scheme and the start of its
 * host.
 */
#include "ServiceAddress.h"

#include "TrimText.h"

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

qsizetype addressSchemeLength(const QString& address)
{
    if (address.isEmpty() || !isAsciiLetter(address.front()))
        return 0;
    // Reaching the end without a colon means no scheme: "server" gives 0, "host:9006" gives 4.
    for (qsizetype i = 1; i < address.size(); ++i) {
        const QChar c = address.at(i);
        if (c == u':')
            return i;
        if (!isAsciiLetter(c) && !c.isDigit() && c != u'+' && c != u'-' && c != u'.')
            return 0;
    }
    return 0;
}

QString normalizeAddress(const QString& address)
{
    QString result = trimLowChars(address);
    if (addressSchemeLength(result) == 0)
        result.prepend(QStringLiteral("http://"));
    if (result.endsWith(u'/'))
        result.chop(1);
    return result;
}

bool isSpokenAddress(const QString& normalized)
{
    // "host:9006" reads as the scheme "host"; only http and https are spoken.
    qsizetype hostStart = 0;
    if (normalized.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        hostStart = 7;
    else if (normalized.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        hostStart = 8;
    else
        return false;
    return hostStart < normalized.size() && normalized.at(hostStart) != u'/'
        && normalized.at(hostStart) != u'?' && normalized.at(hostStart) != u'#';
}

bool isUsableBaseUrl(const QString& baseUrl)
{
    return isSpokenAddress(normalizeAddress(baseUrl + u'/'));
}
