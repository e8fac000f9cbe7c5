#pragma once

#include "ImpressaoPendente.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// One entry of the journal's file: the print it holds, and the object as read, so that what
// this version does not know is written back.
struct TJournalEntry {
    TImpressaoPendente dados;
    QJsonObject lido;
};
using TJournalEntries = QList<TJournalEntry>;

// What the bytes of a journal file hold.
struct TJournalContents {
    enum class Falha {
        Nenhuma,
        NaoEJson, // erroJson and linhaErro say where
        NaoEDiario, // JSON, but not a journal's root
        VersaoDesconhecida,
    };
    Falha falha = Falha::Nenhuma;
    QString erroJson;
    int linhaErro = 0; // from 1
    TJournalEntries entradas; // those that could be read, in the file's order
    QList<int> danificadas; // the line (from 1) of each entry that could not be read

    // Whole: no failure and no damaged entry.
    bool Inteiro() const { return falha == Falha::Nenhuma && danificadas.isEmpty(); }
};

// The journal's file format, read by the program and by vexloged-settings alike:
// {"formato": "VexloGED.journal", "versao": 1, "impressoes": [entry, ...]}. Entries of earlier
// versions lack the print's id, printer, pages, copies and what is known of its attempts; they
// still read, and an entry keeps the keys this version does not know.
class TJournalFormat {
public:
    static constexpr char Formato[] = "VexloGED.journal";
    static constexpr int Versao = 1;

    static TJournalContents Ler(const QByteArray& bytes);
    // The file's bytes for entries (indented JSON).
    static QByteArray Gravar(const TJournalEntries& entradas);
};
