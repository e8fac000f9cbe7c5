/*
 * Gives a test its own runnable copy of the built program. The constructor writes the
 * configuration and then copies the executable beside it; newRuntimeFolder() makes a folder that
 * start() hands to environment() for the new process. Starts with different runtime folders still
 * share the state, config and cache folders.
 */
#include "ProgramCopy.h"

#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>

TProgramCopy::TProgramCopy(const QString& folder)
    : FFolder(folder)
    , FPath(QDir(folder).filePath(QStringLiteral("vexloged-printer")))
{
    QDir().mkpath(folder);
    // Nothing answers there: the program waits at its sign-in, which is all these tests need.
    writeTestConfig(
        folder, QStringLiteral("http://127.0.0.1:9"), QStringLiteral("TOKEN"), QStringLiteral("teste-12345"));
    // QFile::copy does not overwrite, so a folder that already holds a copy leaves valid() false.
    FValid = QFile::copy(QStringLiteral(VEXLO_PROGRAM), FPath)
        && QFile::setPermissions(FPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString TProgramCopy::newRuntimeFolder(const QString& name) const
{
    const QString runtime = QDir(FFolder).filePath(QStringLiteral("run-") + name);
    QDir().mkpath(runtime);
    // On a folder the execute bit is the right to enter it; without it nothing inside could be
    // opened.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return runtime;
}

QProcessEnvironment TProgramCopy::environment(const QString& runtime) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_STATE_HOME"), QDir(FFolder).filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(FFolder).filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(FFolder).filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vexlo.desktop.info=true"));
    return env;
}

std::unique_ptr<QProcess> TProgramCopy::start(const QString& runtime, const QStringList& arguments) const
{
    // The caller waits for the start itself and must keep the pointer: destroying a QProcess kills
    // a program still running.
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment(runtime));
    process->start(FPath, arguments);
    return process;
}
