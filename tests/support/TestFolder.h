#pragma once

#include <QByteArray>
#include <QString>

// Writes a file of the given bytes, creating folders as needed; fails the test run on error.
void writeTestFile(const QString& path, const QByteArray& bytes);

// Writes a VexloGED.ini into the folder with the given values.
void writeTestConfig(const QString& folder, const QString& baseUrl, const QString& tokenCompany,
    const QString& passphrase, const QString& codePage = QStringLiteral("WINDOWS-1252"));

// Makes folder the program's own (its settings, journal and history go there) and sets the
// settings' passphrase the tests use.
void useTestProgramFolder(const QString& folder);
