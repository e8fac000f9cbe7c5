/*
 * Gives the override folder when one is set, otherwise the executable's folder.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& overrideFolder()
{
    static QString folder;
    return folder;
}
}

QString programFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return QDir::cleanPath(QCoreApplication::applicationDirPath());
}

void setProgramFolder(const QString& folder)
{
    // An empty folder stays empty, which ends the override.
    overrideFolder() = QDir::cleanPath(folder);
}
