// show and set-printer: the values remembered in VexloGED.cfg of a program folder.
#include "AppConfig.h"
#include "Commands.h"
#include "GV.h"
#include "ProgramFolder.h"
#include "SettingsFile.h"
#include "ToolOutput.h"
#include "VexloError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString toolText(const char* text)
{
    return QCoreApplication::translate("SettingsTool", text);
}

// Values deciphered under a wrong passphrase are arbitrary bytes: Printable keeps control
// characters away from the terminal.
QString shown(const QString& value)
{
    return value.isEmpty() ? toolText(QT_TRANSLATE_NOOP("SettingsTool", "(none)")) : Printable(value);
}

int failure(const QString& message)
{
    out().flush();
    err() << "vexloged-settings: " << message << "\n";
    err().flush();
    return kFailExit;
}

// Loads the configuration and the remembered values of the folder; empty when that worked.
QString load(const QString& given, QString& path)
{
    const QString folder = QDir(given).absolutePath();
    const AppConfigResult loaded = loadAppConfig(folder);
    if (!loaded.config)
        return loaded.error;
    setAppConfig(*loaded.config);
    setProgramFolder(folder);
    path = settingsFilePath();
    gv().LoadUltimoAcesso();
    return QString();
}

int show(const TToolContext& context, const TArguments&)
{
    try {
        QString path;
        if (const QString error = load(context.programFolder, path); !error.isEmpty())
            return failure(error);
        const TGV& state = gv();
        out() << (QFileInfo::exists(path) ? toolText(QT_TRANSLATE_NOOP("SettingsTool", "Settings file: %1"))
                                          : toolText(QT_TRANSLATE_NOOP("SettingsTool",
                                              "Settings file: %1 (not present: nothing is remembered)")))
                     .arg(QDir::toNativeSeparators(path))
              << "\n";
        out() << toolText(QT_TRANSLATE_NOOP("SettingsTool", "User name: %1"))
                     .arg(shown(state.User_Name_UltimoAcesso()))
              << "\n";
        out() << (state.User_Senha_UltimoAcesso().isEmpty()
                ? toolText(QT_TRANSLATE_NOOP("SettingsTool", "Password: not stored"))
                : toolText(QT_TRANSLATE_NOOP("SettingsTool", "Password: stored")))
              << "\n";
        out() << toolText(QT_TRANSLATE_NOOP("SettingsTool", "Default printer: %1"))
                     .arg(shown(state.ImpressoraPadrao()))
              << "\n";
        out().flush();
        return 0;
    } catch (const VexloError& error) {
        return failure(error.message());
    }
}

int setPrinter(const TToolContext& context, const TArguments& arguments)
{
    try {
        QString path;
        if (const QString error = load(context.programFolder, path); !error.isEmpty())
            return failure(error);
        const QString printer = arguments.words.first();
        TGV& state = gv();
        state.setImpressoraPadrao(printer);
        state.SaveUltimoAcesso();
        if (printer.isEmpty())
            out() << toolText(QT_TRANSLATE_NOOP("SettingsTool", "Default printer of %1 cleared."))
                         .arg(QDir::toNativeSeparators(path))
                  << "\n";
        else
            out() << toolText(QT_TRANSLATE_NOOP("SettingsTool", "Default printer of %1 set to \"%2\"."))
                         .arg(QDir::toNativeSeparators(path), Printable(printer))
                  << "\n";
        out().flush();
        return 0;
    } catch (const VexloError& error) {
        return failure(error.message());
    }
}

} // namespace

TCommand ShowCommand()
{
    TCommand command;
    command.name = { QStringLiteral("show") };
    command.check = [](const TArguments& arguments) {
        return arguments.words.isEmpty()
            ? QString()
            : toolText(QT_TRANSLATE_NOOP("SettingsTool", "show takes no arguments"));
    };
    command.run = show;
    return command;
}

TCommand SetPrinterCommand()
{
    TCommand command;
    command.name = { QStringLiteral("set-printer") };
    command.check = [](const TArguments& arguments) {
        return arguments.words.size() == 1
            ? QString()
            : toolText(QT_TRANSLATE_NOOP("SettingsTool", "set-printer takes exactly one printer name"));
    };
    command.run = setPrinter;
    return command;
}
