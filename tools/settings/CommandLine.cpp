#include "CommandLine.h"

#include "AccountFiles.h"
#include "Commands.h"
#include "ToolOutput.h"

#include <QCoreApplication>

namespace {

const char* const kSettingsUsage = QT_TRANSLATE_NOOP("SettingsTool",
    "usage: vexloged-settings [--dir DIR] show\n"
    "       vexloged-settings [--dir DIR] set-printer NAME\n"
    "\n"
    "  show              print the remembered user name and default printer, and\n"
    "                    whether a password is stored (the password is never shown)\n"
    "  set-printer NAME  pin the workstation's default printer; the user name stays\n"
    "                    as it is (an empty NAME clears the pin)\n"
    "  --dir DIR         the program folder holding VexloGED.ini and VexloGED.cfg\n"
    "                    (default: the folder of this tool)\n");

QString toolText(const char* text)
{
    return QCoreApplication::translate("SettingsTool", text);
}

int usageError(const QString& problem)
{
    err() << "vexloged-settings: " << problem << "\n" << ToolUsage();
    err().flush();
    return kUsageExit;
}

// An option of the tool itself, wherever it stands: consumed with its value, or a problem.
struct ToolOptions {
    QString folder;
    std::optional<QString> state;
    bool help = false;
};

// Answers true when args[i] was the tool's own option (i then past its value).
bool takeToolOption(const QStringList& args, qsizetype& i, ToolOptions& options, QString& problem)
{
    const QString& arg = args.at(i);
    if (arg == u"-h" || arg == u"--help") {
        options.help = true;
        return true;
    }
    for (const auto& [name, message] :
        { std::pair { QStringLiteral("--dir"), QT_TRANSLATE_NOOP("SettingsTool", "--dir needs a folder") },
            std::pair {
                QStringLiteral("--state"), QT_TRANSLATE_NOOP("SettingsTool", "--state needs a folder") } }) {
        QString value;
        if (arg == name) {
            if (++i == args.size()) {
                problem = toolText(message);
                return true;
            }
            value = args.at(i);
        } else if (arg.startsWith(name + u'=')) {
            value = arg.mid(name.size() + 1);
        } else {
            continue;
        }
        if (name == u"--dir") {
            options.folder = value;
        } else {
            if (value.isEmpty())
                problem = toolText(message);
            options.state = value;
        }
        return true;
    }
    return false;
}

} // namespace

const QList<TCommand>& ToolCommands()
{
    static const QList<TCommand> commands { ShowCommand(), SetPrinterCommand(), JournalCommand(),
        JournalForgetCommand(), HistoryCommand() };
    return commands;
}

QString ToolUsage()
{
    return toolText(kSettingsUsage) + AccountCommandsUsage();
}

int RunCommandLine(const QStringList& args, const QString& programFolder)
{
    ToolOptions tool;
    tool.folder = programFolder;
    QString problem;
    const TCommand* command = nullptr;
    qsizetype i = 0;
    // The tool's options, then the command's name.
    for (; i < args.size() && !command; ++i) {
        if (takeToolOption(args, i, tool, problem)) {
            if (!problem.isEmpty())
                return usageError(problem);
            continue;
        }
        const QString& arg = args.at(i);
        if (tool.help)
            break;
        if (arg.startsWith(u'-') && arg != u"-")
            return usageError(
                toolText(QT_TRANSLATE_NOOP("SettingsTool", "unknown option \"%1\"")).arg(Printable(arg)));
        const TCommand* single = nullptr;
        for (const TCommand& c : ToolCommands()) {
            if (c.name.first() != arg)
                continue;
            if (c.name.size() == 1)
                single = &c;
            else if (i + 1 < args.size() && args.at(i + 1) == c.name.at(1)) {
                command = &c;
                ++i;
                break;
            }
        }
        if (!command)
            command = single;
        if (!command)
            return usageError(
                toolText(QT_TRANSLATE_NOOP("SettingsTool", "unknown command \"%1\"")).arg(Printable(arg)));
    }
    if (tool.help) {
        out() << ToolUsage();
        out().flush();
        return 0;
    }
    if (!command)
        return usageError(toolText(QT_TRANSLATE_NOOP("SettingsTool", "no command given")));

    // The command's options and words; the tool's options are still taken.
    TArguments arguments;
    for (; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == u"--") {
            arguments.words += args.mid(i + 1);
            break;
        }
        if (takeToolOption(args, i, tool, problem)) {
            if (!problem.isEmpty())
                return usageError(problem);
            continue;
        }
        if (!arg.startsWith(QLatin1String("--"))) {
            arguments.words.append(arg);
            continue;
        }
        const qsizetype eq = arg.indexOf(u'=');
        const QString name = eq < 0 ? arg : arg.left(eq);
        const TOption* option = nullptr;
        for (const TOption& o : command->options) {
            if (o.name == name)
                option = &o;
        }
        bool elsewhere = false;
        for (const TCommand& c : ToolCommands()) {
            for (const TOption& o : c.options)
                elsewhere = elsewhere || o.name == name;
        }
        if (!option)
            return usageError(elsewhere
                    ? AccountText(QT_TRANSLATE_NOOP("TSettingsTool", "este comando não aceita %1")).arg(name)
                    : AccountText(QT_TRANSLATE_NOOP("TSettingsTool", "opção desconhecida \"%1\""))
                          .arg(Printable(arg)));
        if (!option->takesValue) {
            if (eq >= 0)
                return usageError(AccountText(QT_TRANSLATE_NOOP("TSettingsTool", "opção desconhecida \"%1\""))
                                      .arg(Printable(arg)));
            arguments.flags.insert(name);
        } else if (eq >= 0) {
            arguments.values.insert(name, arg.mid(eq + 1));
        } else if (++i < args.size()) {
            arguments.values.insert(name, args.at(i));
        } else {
            return usageError(
                AccountText(QT_TRANSLATE_NOOP("TSettingsTool", "%1 precisa de um valor")).arg(name));
        }
    }
    if (tool.help) {
        out() << ToolUsage();
        out().flush();
        return 0;
    }
    if (tool.state && !command->usesState)
        return usageError(toolText(QT_TRANSLATE_NOOP("SettingsTool", "--state is for journal and history")));
    if (tool.folder.isEmpty() && !(command->usesState && tool.state))
        return usageError(toolText(QT_TRANSLATE_NOOP("SettingsTool", "--dir needs a folder")));
    problem = command->check ? command->check(arguments) : QString();
    if (!problem.isEmpty())
        return usageError(problem);
    return command->run({ tool.folder, tool.state.value_or(QString()) }, arguments);
}
