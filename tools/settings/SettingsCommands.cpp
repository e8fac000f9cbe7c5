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

// Values deciphered under a wrong passphrase are arbitrary bytes: Printable keeps control
// characters away from the terminal.
QString shown(const QString& value)
{
    // An empty value gets a visible marker, so that a line doesn't end after its colon as if
    // something had been lost.
    return value.isEmpty() ? ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "(nenhum)")) : Printable(value);
}

// Flushes the output first to keep its order with the message, and gives back the exit status for
// the caller to return.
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
    // The steps build on each other: the configuration is loaded and set first, then the program
    // folder, and then the remembered values are read into gv(). When the configuration fails,
    // nothing is set and path stays as it was. Both callers run this inside their try block, so a
    // VexloError thrown here becomes an ordinary failure message.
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
        // A missing file is not an error: the path is shown with a remark, and the lines below are
        // still written.
        out() << (QFileInfo::exists(path)
                ? ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Arquivo de preferências: %1"))
                : ToolText(QT_TRANSLATE_NOOP(
                    "TSettingsTool", "Arquivo de preferências: %1 (não existe: nada é lembrado)")))
                     .arg(QDir::toNativeSeparators(path))
              << "\n";
        out() << ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Nome do usuário: %1"))
                     .arg(shown(state.User_Name_UltimoAcesso()))
              << "\n";
        // Tells just whether a password is stored; its text is not printed.
        out() << (state.User_Senha_UltimoAcesso().isEmpty()
                ? ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Senha: não guardada"))
                : ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Senha: guardada")))
              << "\n";
        out() << ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Impressora padrão: %1"))
                     .arg(shown(state.ImpressoraPadrao()))
              << "\n";
        out().flush();
        return 0;
    } catch (const VexloError& error) {
        return failure(error.message());
    }
}

// Loads the remembered values, changes the printer alone and saves, all through the shared gv()
// state. Success is printed after SaveUltimoAcesso returns, so a VexloError from it leads to
// failure without a false confirmation.
int setPrinter(const TToolContext& context, const TArguments& arguments)
{
    try {
        QString path;
        if (const QString error = load(context.programFolder, path); !error.isEmpty())
            return failure(error);
        // first() needs at least one word, which the check in SetPrinterCommand ensures before
        // this runs.
        const QString printer = arguments.words.first();
        TGV& state = gv();
        state.setImpressoraPadrao(printer);
        state.SaveUltimoAcesso();
        // An empty name is a valid request: it clears the default printer and gets a message of
        // its own.
        if (printer.isEmpty())
            out() << ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Impressora padrão de %1 desfeita."))
                         .arg(QDir::toNativeSeparators(path))
                  << "\n";
        else
            out() << ToolText(
                QT_TRANSLATE_NOOP("TSettingsTool", "Impressora padrão de %1 definida como \"%2\"."))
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
    // An empty text from the check means the arguments are accepted; otherwise it is the problem
    // to tell the user.
    command.check = [](const TArguments& arguments) {
        return arguments.words.isEmpty()
            ? QString()
            : ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "show não aceita argumentos"));
    };
    command.run = show;
    return command;
}

TCommand SetPrinterCommand()
{
    TCommand command;
    command.name = { QStringLiteral("set-printer") };
    command.check = [](const TArguments& arguments) {
        // Counts words, not characters: set-printer "" has one empty word and passes, which is how
        // the printer is cleared. A name with spaces must be quoted in the shell to arrive as one
        // word.
        return arguments.words.size() == 1 ? QString()
                                           : ToolText(QT_TRANSLATE_NOOP("TSettingsTool",
                                               "set-printer aceita exatamente um nome de impressora"));
    };
    command.run = setPrinter;
    return command;
}
