#pragma once

#include "JournalFormat.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// Reading the journal and the print history back for the administrator, without changing
// either: a damaged entry or line is reported with where it is and skipped.

// A part of a file that could not be read.
struct TTrechoDanificado {
    QString arquivo;
    int linha = 0; // from 1
    QString motivo;
};

struct TJournalRead {
    QList<TImpressaoPendente> impressoes;
    QList<TTrechoDanificado> danos;
    QString erro; // the file as a whole could not be read; empty otherwise
};

// The journal at path; no file reads as an empty journal.
TJournalRead ReadJournal(const QString& path);

struct THistoryRead {
    QList<QJsonObject> linhas; // oldest first
    QList<TTrechoDanificado> danos;
    QStringList erros; // files that could not be read
};

// The history at path and its rotated files (path.1 .. path.keep), oldest first.
THistoryRead ReadHistory(const QString& path, int keep);
