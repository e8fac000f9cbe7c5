#pragma once

#include <QString>
#include <QStringList>
#include <cups/cups.h>
#include <memory>
#include <span>

// One IPP request to the local scheduler and its answer. Reentrant: each thread talks to the
// scheduler over its own connection (the library's default one is per thread).

struct IppDelete {
    void operator()(ipp_t* ipp) const;
};
using IppMessage = std::unique_ptr<ipp_t, IppDelete>;

// A request of op with the attributes every request carries; null when the library cannot be
// loaded.
IppMessage NewCupsRequest(ipp_op_t op);
// The same, about a queue by its name.
IppMessage NewQueueRequest(ipp_op_t op, const QString& printer);
void AddRequested(ipp_t* request, std::span<const char* const> names);

// Sends the request and answers the scheduler's answer; null, with why set in words, when the
// scheduler cannot be reached or refuses.
IppMessage DoCupsRequest(IppMessage request, QString& why);

QString IppString(ipp_t* message, const char* name, ipp_attribute_t* from = nullptr);
QStringList IppStrings(ipp_t* message, const char* name);
int IppInteger(ipp_t* message, const char* name, int fallback);
