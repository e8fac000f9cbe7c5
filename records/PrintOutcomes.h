#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

// How each print's job ended, as the history's later lines say it.

// A print handed to a print system job whose end the history does not know yet.
struct TImpressaoAberta {
    QString id;
    QString impressora;
    int trabalho = 0;
    QDateTime impressaEm;
};

// The history's outcome lines ("evento":"desfecho") by the print's id, in lower case; the last
// one of an id wins.
QHash<QString, QJsonObject> DesfechosPorId(const QList<QJsonObject>& linhas);

// The prints of the history, oldest first, with a job id and no outcome yet.
QList<TImpressaoAberta> ImpressoesAbertas(const QList<QJsonObject>& linhas);
