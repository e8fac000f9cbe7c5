#pragma once

#include <QString>
#include <QStringList>

// The program's command line, read before the window system is opened: --help and --version
// answer without a display, and a mistyped option stops the start. Qt's own options (such as
// -platform) are taken and left to Qt.
class TCommandLine {
public:
    enum class Action { Run, Help, HelpAll, Version, Error };

    static TCommandLine parse(const QStringList& arguments);
    static TCommandLine parse(int argc, char** argv);

    Action action() const { return FAction; }
    // --bandeja: start in the desktop's tray, where it has one.
    bool bandeja() const { return FBandeja; }

    // Answers --help and --version on standard output (0), a mistake on standard error (2).
    // Opens no display; argc and argv as main got them.
    int answer(int argc, char** argv) const;

private:
    Action FAction = Action::Run;
    bool FBandeja = false;
    QString FError;
};
