/*
 * Turns the argument list into one command call. RunCommandLine makes two passes with one shared
 * index: the first takes the tool's own options until a command's name is found, the second sorts
 * what follows into that command's values, flags and words. takeToolOption serves both passes, so
 * --dir and --state may stand on either side of the name. The combination is judged only after
 * both passes; then the command's check runs, and run only when check found no problem.
 */
#include "CommandLine.h"

#include "AccountCommands.h"
#include "Commands.h"
#include "ToolOutput.h"

#include <QCoreApplication>

namespace {

const char* const kSettingsUsage = QT_TRANSLATE_NOOP("TSettingsTool",
    "uso:   vexloged-settings [--dir DIR] show\n"
    "       vexloged-settings [--dir DIR] set-printer NAME\n"
    "\n"
    "  show              mostra o nome de usuário e a impressora padrão lembrados, e\n"
    "                    se há uma senha guardada (a senha nunca é mostrada)\n"
    "  set-printer NAME  fixa a impressora padrão da estação; o nome de usuário fica\n"
    "                    como está (um NAME vazio desfaz a fixação)\n"
    "  --dir DIR         a pasta do programa com o VexloGED.ini e o VexloGED.cfg\n"
    "                    (padrão: a pasta desta ferramenta)\n");

int usageError(const QString& problem)
{
    err() << "vexloged-settings: " << problem << "\n" << ToolUsage();
    err().flush();
    return kUsageExit;
}

// An option of the tool itself, wherever it stands: consumed with its value, or a problem.
struct ToolOptions {
    QString folder;
    // Unset means --state was not given, which RunCommandLine must tell apart to refuse the option
    // for commands that have no use for it.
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
        { std::pair {
              QStringLiteral("--dir"), QT_TRANSLATE_NOOP("TSettingsTool", "--dir precisa de uma pasta") },
            std::pair { QStringLiteral("--state"),
                QT_TRANSLATE_NOOP("TSettingsTool", "--state precisa de uma pasta") } }) {
        QString value;
        if (arg == name) {
            // i is left on the value, not after it; the ++i of the caller's loop steps over it.
            // For "--dir X journal" i goes from 0 to 1 here and the loop then moves to 2.
            if (++i == args.size()) {
                problem = ToolText(message);
                return true;
            }
            value = args.at(i);
        } else if (arg.startsWith(name + u'=')) {
            value = arg.mid(name.size() + 1);
        } else {
            continue;
        }
        // An empty --dir is let through here, since a command given --state can do without the
        // folder; RunCommandLine decides once the command is known.
        if (name == u"--dir") {
            options.folder = value;
        } else {
            if (value.isEmpty())
                problem = ToolText(message);
            options.state = value;
        }
        return true;
    }
    return false;
}

} // namespace

const QList<TCommand>& ToolCommands()
{
    // RunCommandLine keeps pointers into this list, so it is built once and never changed.
    static const QList<TCommand> commands { ShowCommand(), SetPrinterCommand(), JournalCommand(),
        JournalForgetCommand(), HistoryCommand() };
    return commands;
}

QString ToolUsage()
{
    return ToolText(kSettingsUsage) + AccountCommandsUsage();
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
        // After --help the first other word ends the pass, so even a wrong command name shows the
        // usage with status 0.
        if (tool.help)
            break;
        if (arg.startsWith(u'-') && arg != u"-")
            return usageError(ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "opção desconhecida \"%1\""))
                                  .arg(Printable(arg)));
        // A two-word command wins over a one-word one with the same first word, whatever their
        // order in the list. "journal forget X" first sets single to journal, then matches forget,
        // and i skips the second word. In "journal --state D forget" the two are not adjacent, so
        // journal is chosen and forget becomes one of its words.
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
            return usageError(ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "comando desconhecido \"%1\""))
                                  .arg(Printable(arg)));
    }
    if (tool.help) {
        out() << ToolUsage();
        out().flush();
        return 0;
    }
    if (!command)
        return usageError(ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "nenhum comando dado")));

    // The command's options and words; the tool's options are still taken.
    TArguments arguments;
    for (; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // Past "--" even arguments that look like options of the tool or the command are plain
        // words.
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
        // "--id=abc" splits at 4 into "--id" and "abc"; without "=" the next argument is the
        // value, whatever it looks like. A repeated option keeps its last value.
        const qsizetype eq = arg.indexOf(u'=');
        const QString name = eq < 0 ? arg : arg.left(eq);
        const TOption* option = nullptr;
        for (const TOption& o : command->options) {
            if (o.name == name)
                option = &o;
        }
        // This only picks the message: an option of another command is refused as not accepted
        // here, not as unknown.
        bool elsewhere = false;
        for (const TCommand& c : ToolCommands()) {
            for (const TOption& o : c.options)
                elsewhere = elsewhere || o.name == name;
        }
        if (!option)
            return usageError(elsewhere
                    ? ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "este comando não aceita %1")).arg(name)
                    : ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "opção desconhecida \"%1\""))
                          .arg(Printable(arg)));
        if (!option->takesValue) {
            // A flag with a value, such as "--yes=no", is refused; otherwise it would count as
            // set.
            if (eq >= 0)
                return usageError(ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "opção desconhecida \"%1\""))
                                      .arg(Printable(arg)));
            arguments.flags.insert(name);
        } else if (eq >= 0) {
            arguments.values.insert(name, arg.mid(eq + 1));
        } else if (++i < args.size()) {
            arguments.values.insert(name, args.at(i));
        } else {
            return usageError(
                ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "%1 precisa de um valor")).arg(name));
        }
    }
    if (tool.help) {
        out() << ToolUsage();
        out().flush();
        return 0;
    }
    if (tool.state && !command->usesState)
        return usageError(ToolText(
            QT_TRANSLATE_NOOP("TSettingsTool", "--state vale só para os comandos journal e history")));
    if (tool.folder.isEmpty() && !(command->usesState && tool.state))
        return usageError(ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "--dir precisa de uma pasta")));
    // check may be null; run is called without a test, so a command must set it.
    problem = command->check ? command->check(arguments) : QString();
    if (!problem.isEmpty())
        return usageError(problem);
    return command->run({ tool.folder, tool.state.value_or(QString()) }, arguments);
}
