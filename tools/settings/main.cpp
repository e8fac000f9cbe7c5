// vexloged-settings: shows and pins the values remembered in VexloGED.cfg of a program folder,
// and shows an account's journal and print history.

#include "CommandLine.h"
#include "Translations.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    installTranslations();
    return RunCommandLine(QCoreApplication::arguments().mid(1), QCoreApplication::applicationDirPath());
}
