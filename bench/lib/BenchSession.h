#pragma once

#include "AppConfig.h"
#include "GV.h"
#include "PdfEngineModule.h"
#include "PdfStamp.h"
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// The program's state for one benchmark run: its remembered values and journal in a folder of the
// run, the stamp module and the engine found beside the benchmark, the service's address and
// company token. False when the folder cannot be made.
inline bool startBenchSession(const QTemporaryDir& folder, const QString& baseUrl,
    const QString& companyToken, const QString& passphrase)
{
    if (!folder.isValid())
        return false;
    setProgramFolder(folder.path());
    // The stamp module is looked for in the program's folder.
    QFile::link(QCoreApplication::applicationDirPath() + u'/' + QLatin1String(StampModuleName),
        folder.filePath(QLatin1String(StampModuleName)));
    setPDFiumDllDir(QCoreApplication::applicationDirPath() + QStringLiteral("/x86"));
    AppConfig config;
    config.baseUrl = baseUrl;
    config.tokenCompany = companyToken;
    config.passphrase = passphrase;
    setAppConfig(config);
    gv();
    return true;
}
