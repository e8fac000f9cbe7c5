#pragma once

#include <QString>
#include <QStringList>

// The administrator's view of an account's prints: the journal (prints the service has not
// counted) and the print history.

// Whether the command is one of these.
bool IsRegistrosCommand(const QString& command);

// The usage lines of these commands.
QString RegistrosUsage();

// Runs "journal ..." or "history ..." with its words; programFolder is the program's folder
// (where a build tree keeps the journal) and stateFolder, when not empty, the account's state
// folder given with --state. Answers the exit status.
int RunRegistros(
    const QString& command, QStringList words, const QString& programFolder, QString stateFolder);
