#include "GV.h"

#include "AppConfig.h"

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
    FUser->setID_Empresa(empresa);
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
