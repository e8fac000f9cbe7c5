#pragma once

#include "DocService.h"

#include <QString>

// The bearer token of a sign-in through the request client, read as the client reads it; empty
// when refused. The global state is left as it is.
QString signInToken(const DocServiceProcess& service, const QString& email,
    const QString& password = QString::fromLatin1(DocServiceProcess::kDemoPassword));
