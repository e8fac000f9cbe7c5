#pragma once

#include <QString>

// The request client's reading of an address, kept here so that start-up checks the service
// address by the very rule the requests will follow.

// Length of the scheme of an address ("http" in "http://h"), or 0 when it has none.
qsizetype addressSchemeLength(const QString& address);

// Removes characters up to U+0020 from both ends, puts "http://" before an address without a
// scheme and drops one final "/".
QString normalizeAddress(const QString& address);

// A normalised address the request client sends: "http://" or "https://" (any letter case)
// followed by a host.
bool isSpokenAddress(const QString& normalized);

// A configured service address that requests can be sent to: every request address is this
// base followed by a route that starts with "/".
bool isUsableBaseUrl(const QString& baseUrl);
