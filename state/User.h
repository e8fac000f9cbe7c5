/*
 * Holds the signed-in user's data in memory; the setters store what they are given, and the
 * getters return copies of the texts.
 */
#pragma once

#include <QString>
#include <cstdint>

// The signed-in user, as the sign-in answer describes him.
class TUser {
public:
    TUser();

    int32_t id() const { return Fid; }
    void setId(int32_t value) { Fid = value; }
    QString name() const { return Fname; }
    void setName(const QString& value) { Fname = value; }
    QString email() const { return Femail; }
    void setEmail(const QString& value) { Femail = value; }
    QString avatar_url() const { return Favatar_url; }
    void setAvatar_url(const QString& value) { Favatar_url = value; }
    bool adm() const { return Fadm; }
    void setAdm(bool value) { Fadm = value; }
    int32_t ID_Empresa() const { return FID_Empresa; }
    void setID_Empresa(int32_t value) { FID_Empresa = value; }

private:
    int32_t Fid = 0;
    QString Fname;
    QString Femail;
    QString Favatar_url;
    bool Fadm = false;
    // The constructor's initialiser list takes precedence over this 0, so a default-constructed
    // user reports 1 here, while Fid stays 0.
    int32_t FID_Empresa = 0;
};
