/*
 * Decides from the file system, anew on each call, whether the account's files sit beside the
 * program or in its state folder. Own and SharedJournalOfEarlierVersions both ask
 * keptBesideProgram, so a shared journal is named just when Own goes to the state folder.
 */
#include "AccountFiles.h"

#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kJournalName = QStringLiteral("VexloGED.journal");
const QString kHistoryName = QStringLiteral("VexloGED.history");

QString journalBesideProgram()
{
    return programFolder() + u'/' + kJournalName;
}

bool keptBesideProgram()
{
    // An installed program's folder links its journal to a shared file (earlier versions) or
    // is not the account's to write.
    return QFileInfo(programFolder()).isWritable() && !QFileInfo(journalBesideProgram()).isSymLink();
}

} // namespace

TAccountFiles TAccountFiles::In(const QString& folder)
{
    // A relative folder is resolved now, so a later change of working directory does not move the
    // files.
    const QDir dir(folder);
    return { dir.absoluteFilePath(kJournalName), dir.absoluteFilePath(kHistoryName) };
}

TAccountFiles TAccountFiles::Own()
{
    if (keptBesideProgram())
        return In(programFolder());
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    const QString folder = state + QStringLiteral("/vexloged-printer");
    QDir().mkpath(folder);
    // Set on each call, because mkpath leaves the permissions of an existing folder alone.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return In(folder);
}

QString TAccountFiles::SharedJournalOfEarlierVersions()
{
    return keptBesideProgram() ? QString() : journalBesideProgram();
}
