/*
 * Keeps the process-wide state in one object that the first gv() call creates and fills from the
 * configuration, and carries the remembered values between it and the settings file.
 */
#include "GV.h"

#include "AppConfig.h"
#include "SettingsFile.h"

TGV* InstanciaGV = nullptr;

TGV::TGV()
    : FUser(new TUser)
{
}

TGV::~TGV()
{
    delete FUser;
}

void TGV::EncerrarSessao()
{
    FTokenAuth.clear();
    const int32_t empresa = FUser->ID_Empresa();
    *FUser = TUser();
    // The assignment above overwrites the whole user object, so the company saved before it is put
    // back.
    FUser->setID_Empresa(empresa);
}

void TGV::LoadUltimoAcesso()
{
    // All three are deciphered before any is assigned, so a failure leaves the state whole.
    const std::optional<RememberedValues> values = readSettingsFile();
    if (!values)
        return;
    fUser_Name_UltimoAcesso = values->userName;
    fUser_Senha_UltimoAcesso = values->password;
    fImpressoraPadrao = values->printer;
}

void TGV::SaveUltimoAcesso()
{
    writeSettingsFile(fUser_Name_UltimoAcesso, fImpressoraPadrao);
}

TGV& gv()
{
    if (InstanciaGV)
        return *InstanciaGV;
    InstanciaGV = new TGV;
    InstanciaGV->setTokenCompany(appConfig().tokenCompany);
    InstanciaGV->setBaseURL(appConfig().baseUrl);
    return *InstanciaGV;
}
