// vexloged-settings: shows and pins the values remembered in VexloGED.cfg of a program folder.

#include "AppConfig.h"
#include "GV.h"
#include "ProgramFolder.h"
#include "Registros.h"
#include "ToolOutput.h"
#include "Translations.h"
#include "VexloError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

namespace {

const char* const kUsage = QT_TRANSLATE_NOOP("SettingsTool",
    "usage: vexloged-settings [--dir DIR] show\n"
    "       vexloged-settings [--dir DIR] set-printer NAME\n"
    "\n"
    "  show              print the remembered user name and default printer, and\n"
    "                    whether a password is stored (the password is never shown)\n"
    "  set-printer NAME  pin the workstation's default printer; the user name stays\n"
    "                    as it is (an empty NAME clears the pin)\n"
    "  --dir DIR         the program folder holding VexloGED.ini and VexloGED.cfg\n"
    "                    (default: the folder of this tool)\n");

int usageError(const QString& problem)
{
    err() << "vexloged-settings: " << problem << "\n"
          << QCoreApplication::translate("SettingsTool", kUsage) << RegistrosUsage();
    err().flush();
    return kUsageExit;
}

int failure(const QString& message)
{
    err() << "vexloged-settings: " << message << "\n";
    err().flush();
    return kFailExit;
}

// Values deciphered under a wrong passphrase are arbitrary bytes; keep control characters
// away from the terminal.
QString printable(const QString& value)
{
    if (value.isEmpty())
        return QCoreApplication::translate("SettingsTool", "(none)");
    QString shown = value;
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control)
            c = QChar(QChar::ReplacementCharacter);
    }
    return shown;
}

void show(const QString& path, bool present)
{
    TGV& state = gv();
    const auto tr = [](const char* text) { return QCoreApplication::translate("SettingsTool", text); };
    out() << tr(present
            ? QT_TRANSLATE_NOOP("SettingsTool", "Settings file: %1")
            : QT_TRANSLATE_NOOP("SettingsTool", "Settings file: %1 (not present: nothing is remembered)"))
                 .arg(QDir::toNativeSeparators(path))
          << "\n";
    out() << tr(QT_TRANSLATE_NOOP("SettingsTool", "User name: %1"))
                 .arg(printable(state.User_Name_UltimoAcesso()))
          << "\n";
    out() << (state.User_Senha_UltimoAcesso().isEmpty()
            ? tr(QT_TRANSLATE_NOOP("SettingsTool", "Password: not stored"))
            : tr(QT_TRANSLATE_NOOP("SettingsTool", "Password: stored")))
          << "\n";
    out() << tr(QT_TRANSLATE_NOOP("SettingsTool", "Default printer: %1"))
                 .arg(printable(state.ImpressoraPadrao()))
          << "\n";
    out().flush();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    installTranslations();

    QString folder = QCoreApplication::applicationDirPath();
    QString stateFolder;
    QStringList words;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            out() << QCoreApplication::translate("SettingsTool", kUsage) << RegistrosUsage();
            out().flush();
            return 0;
        }
        if (arg == QLatin1String("--dir")) {
            if (++i == args.size())
                return usageError(QCoreApplication::translate("SettingsTool", "--dir needs a folder"));
            folder = args.at(i);
        } else if (arg.startsWith(QLatin1String("--dir="))) {
            folder = arg.mid(6);
        } else if (arg == QLatin1String("--state") && words.isEmpty()) {
            if (++i == args.size() || args.at(i).isEmpty())
                return usageError(QCoreApplication::translate("SettingsTool", "--state needs a folder"));
            stateFolder = args.at(i);
        } else if (arg.startsWith(QLatin1String("--state=")) && words.isEmpty()) {
            stateFolder = arg.mid(8);
            if (stateFolder.isEmpty())
                return usageError(QCoreApplication::translate("SettingsTool", "--state needs a folder"));
        } else if (arg == QLatin1String("--")) {
            words += args.mid(i + 1);
            break;
        } else if (arg.startsWith(u'-') && words.isEmpty()) {
            return usageError(QCoreApplication::translate("SettingsTool", "unknown option \"%1\"").arg(arg));
        } else {
            words.append(arg);
        }
    }
    if (words.isEmpty())
        return usageError(QCoreApplication::translate("SettingsTool", "no command given"));
    const QString command = words.takeFirst();
    // The account's prints need neither the configuration nor the settings file.
    if (IsRegistrosCommand(command))
        return RunRegistros(command, words, folder, stateFolder);
    if (!stateFolder.isEmpty())
        return usageError(QCoreApplication::translate("SettingsTool", "--state is for journal and history"));
    if (command == QLatin1String("show")) {
        if (!words.isEmpty())
            return usageError(QCoreApplication::translate("SettingsTool", "show takes no arguments"));
    } else if (command == QLatin1String("set-printer")) {
        if (words.size() != 1)
            return usageError(
                QCoreApplication::translate("SettingsTool", "set-printer takes exactly one printer name"));
    } else {
        return usageError(QCoreApplication::translate("SettingsTool", "unknown command \"%1\"").arg(command));
    }
    if (folder.isEmpty())
        return usageError(QCoreApplication::translate("SettingsTool", "--dir needs a folder"));

    folder = QDir(folder).absolutePath();
    const AppConfigResult loaded = loadAppConfig(folder);
    if (!loaded.config)
        return failure(loaded.error);
    setAppConfig(*loaded.config);
    setProgramFolder(folder);
    const QString path = programFolder() + QStringLiteral("/VexloGED.cfg");

    try {
        TGV& state = gv();
        state.LoadUltimoAcesso();
        if (command == QLatin1String("show")) {
            show(path, QFileInfo::exists(path));
            return 0;
        }
        state.setImpressoraPadrao(words.first());
        state.SaveUltimoAcesso();
        if (words.first().isEmpty())
            out() << QCoreApplication::translate("SettingsTool", "Default printer of %1 cleared.")
                         .arg(QDir::toNativeSeparators(path))
                  << "\n";
        else
            out() << QCoreApplication::translate("SettingsTool", "Default printer of %1 set to \"%2\".")
                         .arg(QDir::toNativeSeparators(path), printable(words.first()))
                  << "\n";
        out().flush();
        return 0;
    } catch (const VexloError& error) {
        return failure(error.message());
    }
}
