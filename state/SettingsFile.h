#pragma once

#include <QString>
#include <optional>

// The settings file VexloGED.cfg in the program's folder: what this workstation remembers, each
// value enciphered (TEncrypt) on a "Name=", "Pass=" or "Driver=" line. The file is shared by the
// workstation's accounts, so reads and writes take its lock.
struct RememberedValues {
    QString userName;
    QString password;
    QString printer;
};

QString settingsFilePath();

// The deciphered values; none when there is no file. Throws VexloError when the file cannot be
// opened or read, is larger than a settings file can be, or the cipher cannot run.
std::optional<RememberedValues> readSettingsFile();

// Replaces the file with the user name and the printer; the password is never written: nothing
// reads it back, and every account of the workstation can decipher this file. Throws VexloError
// when the cipher cannot run or the file cannot be created or written; the file is then as it was.
void writeSettingsFile(const QString& userName, const QString& printer);
