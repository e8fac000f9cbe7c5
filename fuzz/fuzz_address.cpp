// Addresses and parameters through the request client's address encoding: what goes on the wire
// is plain ASCII, and a stored file's name, escaped by the download
// operation, reads back on the service's side as the name itself.
#include "FuzzCheck.h"
#include "QueryText.h"
#include "UrlEncoding.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const QString kBase = QStringLiteral("http://127.0.0.1:9006");
// The two shapes of a request address: parameters at the end, and parameters before the put
// pattern's own query item.
const char* const kRoutes[] = {
    "/ged/generico/%1",
    "/cdp/generico/%1&put=PutBloqueadoHostGator/",
};

// Path and query of an address with an authority: printable ASCII and no fragment. (A "%" without
// two hex digits behind it goes as it is, as the wire form has it.)
void checkWire(const QString& address, const QByteArray& wire)
{
    const qsizetype scheme = addressSchemeLength(address);
    if (scheme == 0 || address.mid(scheme, 3) != QLatin1String("://"))
        return;
    // The authority goes as it is; no byte of a multi-byte character is an ASCII '/' or '?'.
    qsizetype i = wire.indexOf("://") + 3;
    while (i < wire.size() && wire.at(i) != '/' && wire.at(i) != '?')
        ++i;
    FUZZ_CHECK(i < wire.size());
    for (; i < wire.size(); ++i) {
        const char c = wire.at(i);
        FUZZ_CHECK(c >= 0x21 && c <= 0x7E && c != '#');
    }
}

// The name as the address keeps it: blanks and controls at its end are trimmed with the
// address, and then one final "/".
QString nameAsSent(QString name)
{
    while (!name.isEmpty() && name.back().unicode() <= 0x20)
        name.chop(1);
    if (name.endsWith(u'/'))
        name.chop(1);
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    const QString address = normalizeAddress(text);
    checkWire(address, wireAddress(address));
    FUZZ_CHECK(isUsableBaseUrl(text) == isSpokenAddress(normalizeAddress(text + u'/')));
    for (const char c : percentEncodeHeaderValue(text)) {
        FUZZ_CHECK((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '%');
    }

    for (const char* route : kRoutes) {
        const QString request = normalizeAddress(kBase + QString::fromLatin1(route).arg(text));
        const QByteArray wire = wireAddress(request);
        checkWire(request, wire);
        FUZZ_CHECK(wireAddress(QString::fromUtf8(wire)) == wire); // escapes are not escaped again
    }

    const QString download = normalizeAddress(
        kBase + QStringLiteral("/fileserver/download/?nomearquivo=") + escapeQueryValue(text));
    const QByteArray wire = wireAddress(download);
    const QueryItems items
        = parseQueryText(queryOfTarget(std::string_view(wire.constData(), size_t(wire.size()))));
    FUZZ_CHECK(items.size() == 1);
    FUZZ_CHECK(queryValue(items, "nomearquivo") == nameAsSent(text).toStdString());
    return 0;
}
