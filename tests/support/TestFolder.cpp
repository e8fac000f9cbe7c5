/*
 * Writes files for tests, an INI file among them, and sets the program folder and settings
 * directly in the running process.
 */
#include "TestFolder.h"

#include "AppConfig.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

void writeTestFile(const QString& path, const QByteArray& bytes)
{
    // Opening a file for writing does not create its folders, so they are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure too, so no test goes on with half a file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write test file %s\n", qPrintable(path));
        std::abort();
    }
}

void writeTestConfig(const QString& folder, const QString& baseUrl, const QString& tokenCompany,
    const QString& passphrase, const QString& codePage)
{
    const QString text = QStringLiteral("[service]\r\nBaseURL=%1\r\nTokenCompany=%2\r\n\r\n"
                                        "[settings]\r\nPassphrase=%3\r\nCodePage=%4\r\n")
                             .arg(baseUrl, tokenCompany, passphrase, codePage);
    writeTestFile(QDir(folder).filePath(QStringLiteral("VexloGED.ini")), text.toUtf8());
}

void useTestProgramFolder(const QString& folder)
{
    setProgramFolder(folder);
    // Apart from the passphrase, the settings keep AppConfig's defaults.
    AppConfig config;
    config.passphrase = QStringLiteral("teste-12345");
    setAppConfig(config);
}
