#pragma once

#include "ConsumoAPI.h"
#include "DocService.h"

#include <QString>

// The bearer token of a demo user's sign-in through the request client; empty when refused.
inline QString signInToken(const DocServiceProcess& service, const QString& email)
{
    TConsumoAPI api;
    api.setBaseURL(service.baseUrl());
    api.setTokenCompany(service.companyToken());
    api.setTipoConsulta(tGedLogin);
    if (!api.Login(email, QString::fromLatin1(DocServiceProcess::kDemoPassword)))
        return {};
    const auto json = api.JSONValue();
    if (!json || !json->IsObject() || !json->HasMember("token") || !(*json)["token"].IsString())
        return {};
    return QString::fromUtf8((*json)["token"].GetString());
}
