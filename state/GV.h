#pragma once

#include "User.h"

#include <QString>

// The one process-wide state: service address, tokens, the signed-in user and the
// values remembered for this workstation. Reached only through gv(), from the GUI thread;
// workers read it only while the GUI thread waits for them.
class TGV {
public:
    TGV();
    virtual ~TGV();
    TGV(const TGV&) = delete;
    TGV& operator=(const TGV&) = delete;

    QString BaseURL() const { return FBaseURL; }
    void setBaseURL(const QString& value) { FBaseURL = value; }
    QString TokenCompany() const { return FTokenCompany; }
    void setTokenCompany(const QString& value) { FTokenCompany = value; }
    QString TokenAuth() const { return FTokenAuth; }
    void setTokenAuth(const QString& value) { FTokenAuth = value; }
    TUser& User() const { return *FUser; }
    QString User_Name_UltimoAcesso() const { return fUser_Name_UltimoAcesso; }
    void setUser_Name_UltimoAcesso(const QString& value) { fUser_Name_UltimoAcesso = value; }
    QString User_Senha_UltimoAcesso() const { return fUser_Senha_UltimoAcesso; }
    void setUser_Senha_UltimoAcesso(const QString& value) { fUser_Senha_UltimoAcesso = value; }
    QString ImpressoraPadrao() const { return fImpressoraPadrao; }
    void setImpressoraPadrao(const QString& value) { fImpressoraPadrao = value; }

    // Signing off: the bearer token and the signed-in user are forgotten, so that nothing sent
    // afterwards can carry them. The company and the remembered values stay.
    void EncerrarSessao();

    // The remembered values and the settings file VexloGED.cfg in the program's folder.
    // Both throw VexloError when the file cannot be opened, read, created or written.
    void LoadUltimoAcesso();
    void SaveUltimoAcesso();

private:
    QString FBaseURL;
    QString FTokenCompany;
    QString FTokenAuth;
    TUser* FUser;
    QString fUser_Name_UltimoAcesso;
    QString fUser_Senha_UltimoAcesso;
    QString fImpressoraPadrao;
};

// Holds the instance once created; never destroyed while the process runs.
extern TGV* InstanciaGV;

// Creates the instance on first use, with the configured service address and company token.
TGV& gv();
