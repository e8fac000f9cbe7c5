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

TGV& gv()
{
    if (InstanciaGV)
        return *InstanciaGV;
    InstanciaGV = new TGV;
    InstanciaGV->setTokenCompany(appConfig().tokenCompany);
    InstanciaGV->setBaseURL(appConfig().baseUrl);
    return *InstanciaGV;
}
