/*
 * Signs in through a request client of its own and returns the token only when the login answer
 * reads as complete, otherwise an empty string.
 */
#include "SignInToken.h"

#include "ConsumoAPI.h"
#include "LoginAnswer.h"

QString signInToken(const DocServiceProcess& service, const QString& email, const QString& password)
{
    TConsumoAPI api;
    api.setBaseURL(service.baseUrl());
    api.setTokenCompany(service.companyToken());
    api.setTipoConsulta(tGedLogin);
    if (!api.Login(email, password))
        return {};
    const TLoginAnswerReading reading = ReadLoginAnswer(api.ResponseString());
    return reading.kind == TLoginAnswerReading::Complete ? reading.answer.token : QString();
}
