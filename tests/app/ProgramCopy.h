#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>

class QProcess;

// The built program as a workstation has it, in a folder of the test's own: a copy with a
// configuration beside it (the program reads it from its own folder). Its processes keep their
// state and settings in the test's folder and run on Qt's offscreen platform.
class TProgramCopy {
public:
    // folder: where the copy goes (may hold spaces); made if missing.
    explicit TProgramCopy(const QString& folder);

    bool valid() const { return FValid; }
    QString path() const { return FPath; }
    QString folder() const { return FFolder; }

    // A runtime folder of the user's own (mode 0700) under the test's folder.
    QString newRuntimeFolder(const QString& name) const;
    // The environment of a start whose runtime folder is runtime.
    QProcessEnvironment environment(const QString& runtime) const;
    // Starts the program; stderr is kept apart from stdout.
    std::unique_ptr<QProcess> start(const QString& runtime, const QStringList& arguments = {}) const;

private:
    QString FFolder;
    QString FPath;
    bool FValid = false;
};
