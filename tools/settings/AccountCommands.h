#pragma once

#include "AccountFiles.h"
#include "CommandLine.h"
#include "PrintRecords.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What the journal and history commands share: an account's files and how their texts are shown.

// The usage lines of the journal and history commands.
QString AccountCommandsUsage();

int AccountFailure(const QString& message);

// The account's files: those of --state, as the folder's owner when root runs the tool, or the
// account's own. Empty, with why said and the exit status in status, when the folder cannot be
// used.
std::optional<TAccountFiles> OpenAccount(const TToolContext& context, int& status);

// A table's cell, cut to a width; --json and --csv give the whole value.
QString Cell(const QString& text);
void PrintTable(const QStringList& header, const QList<QStringList>& rows);
void ReportDamage(const QList<TTrechoDanificado>& danos);
QString LocalTime(const QDateTime& time);

// An id as pasted from a sheet, or its first 8 characters; none when it cannot be one.
std::optional<QString> IdWanted(const QString& text);
bool IdMatches(const QString& id, const QString& wanted);

// Who runs the tool, for a note in the history.
QString WhoRuns();

// A value of a history or journal line as text.
QString FieldText(const QJsonObject& o, const char* key);

// The history's prints, and the later lines about them, by id in lower case.
struct THistorico {
    QList<QJsonObject> impressoes;
    QHash<QString, QJsonObject> removidas; // the administrator's notes: removed from the journal
    QHash<QString, QJsonObject> desfechos; // how the print's job ended
};
THistorico ReadHistory(const QString& path);
