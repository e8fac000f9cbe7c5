/*
 * Builds IPP requests for the local scheduler, sends them and reads values out of the answers. A
 * caller makes a request with NewCupsRequest or NewQueueRequest, adds the attributes it needs and
 * moves it into DoCupsRequest, whose answer goes to the Ipp readers. The readers use the loaded
 * library without a null test, so they are for messages that came from it.
 */
#include "CupsRequest.h"

#include "CupsLib.h"

#include <QCoreApplication>
#include <QUrl>

void IppDelete::operator()(ipp_t* ipp) const
{
    cupsApi()->deleteIpp(ipp);
}

IppMessage NewCupsRequest(ipp_op_t op)
{
    const CupsApi* cups = cupsApi();
    if (!cups)
        return nullptr;
    IppMessage request(cups->newRequest(op));
    cups->addString(
        request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups->user());
    return request;
}

// A printer named "Front Desk" goes into the address as Front%20Desk.
IppMessage NewQueueRequest(ipp_op_t op, const QString& printer)
{
    IppMessage request = NewCupsRequest(op);
    if (!request)
        return nullptr;
    // The scheduler finds a class by the same address.
    const QByteArray uri = "ipp://localhost/printers/" + QUrl::toPercentEncoding(printer);
    cupsApi()->addString(
        request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    return request;
}

void AddRequested(ipp_t* request, std::span<const char* const> names)
{
    cupsApi()->addStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
        int(names.size()), nullptr, names.data());
}

IppMessage DoCupsRequest(IppMessage request, QString& why)
{
    const CupsApi* cups = cupsApi();
    if (!cups) {
        why = QCoreApplication::translate("CupsJob", "the printing system's library (%1) could not be loaded")
                  .arg(QLatin1String(CupsLibraryName));
        return nullptr;
    }
    // The library frees the request.
    IppMessage answer(cups->doRequest(CUPS_HTTP_DEFAULT, request.release(), "/"));
    // An answer can itself carry a refusal. The success codes end at
    // IPP_STATUS_OK_EVENTS_COMPLETE, so a status above it counts as failure even though a message
    // arrived.
    if (!answer || cups->lastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        why = QString::fromUtf8(cups->lastErrorString());
        return nullptr;
    }
    return answer;
}

QString IppString(ipp_t* message, const char* name, ipp_attribute_t* from)
{
    const CupsApi& cups = *cupsApi();
    // With from given, neither the message nor the name is looked at. IPP_TAG_ZERO matches an
    // attribute of any value type.
    ipp_attribute_t* a = from ? from : cups.findAttribute(message, name, IPP_TAG_ZERO);
    if (!a)
        return QString();
    const char* text = cups.getString(a, 0, nullptr);
    return text ? QString::fromUtf8(text) : QString();
}

QStringList IppStrings(ipp_t* message, const char* name)
{
    const CupsApi& cups = *cupsApi();
    QStringList values;
    if (ipp_attribute_t* a = cups.findAttribute(message, name, IPP_TAG_ZERO)) {
        for (int i = 0; i < cups.getCount(a); ++i) {
            // A value that is not text is skipped, so the list can be shorter than the attribute's
            // count.
            if (const char* text = cups.getString(a, i, nullptr))
                values.append(QString::fromUtf8(text));
        }
    }
    return values;
}

int IppInteger(ipp_t* message, const char* name, int fallback)
{
    const CupsApi& cups = *cupsApi();
    ipp_attribute_t* a = cups.findAttribute(message, name, IPP_TAG_ZERO);
    return a ? cups.getInteger(a, 0) : fallback;
}
