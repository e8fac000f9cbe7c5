#pragma once

#include "ServiceAddress.h"

#include <QByteArray>
#include <QString>

struct StampFields;

// The request address: normalisation (ServiceAddress.h) and the percent-encoding it gets on the
// wire.

// The address as it goes on the wire: path segments and query items percent-encoded (escapes
// already present are kept), the fragment dropped. Scheme and authority are left as they are.
QByteArray wireAddress(const QString& address);

// "scheme://authority" of an absolute address, in lower case; empty when it has none.
QString addressOrigin(const QString& address);

// The address as a log line may show it: wire form, without user name, password, query or
// fragment (a query may carry a file name or a record the log has no business with).
QString loggableAddress(const QString& address);

// Every byte but ASCII letters, digits, '-', '.' and '_' as %XX.
QByteArray percentEncodeHeaderValue(const QString& value);

// A value for a query the client builds itself: "%", "#", "&" and "+" as %25, %23, %26 and %2B,
// since they would start an escape, end the address, split the query or become a blank on the
// service's side. The wire encoding copies these escapes as they are; nothing else changes.
QString escapeQueryValue(const QString& value);

// The address a stamp's template (the QR code's) makes for one print: each field's value
// percent-encoded as percentEncodeHeaderValue does, so that no value changes the address's shape.
QString expandStampAddress(const QString& addressTemplate, const StampFields& fields);
