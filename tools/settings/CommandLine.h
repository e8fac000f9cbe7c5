#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The settings tool's one command line: options of the tool (--dir, --state, --help) anywhere
// before "--", then a command of one or two words, its own options and its words.

struct TOption {
    QString name; // "--id"
    bool takesValue = false;
};

// What the command line gave a command.
struct TArguments {
    QStringList words;
    QHash<QString, QString> values;
    QSet<QString> flags;

    bool has(const QString& option) const { return values.contains(option) || flags.contains(option); }
    QString value(const QString& option) const { return values.value(option); }
};

// Where the command works.
struct TToolContext {
    QString programFolder; // --dir, or the tool's own folder
    QString stateFolder; // --state; empty for the account's own
};

struct TCommand {
    QStringList name; // "journal", "forget"
    QList<TOption> options;
    bool usesState = false; // works on an account's state folder (--state)
    // Checks the words and options; empty when they suit the command.
    QString (*check)(const TArguments& arguments) = nullptr;
    int (*run)(const TToolContext& context, const TArguments& arguments) = nullptr;
};

// The commands of the tool, in the order the usage lists them.
const QList<TCommand>& ToolCommands();
// The usage of every command.
QString ToolUsage();

// Parses the arguments (without the program's name) and runs the command; answers the exit
// status. programFolder is the default of --dir.
int RunCommandLine(const QStringList& arguments, const QString& programFolder);
