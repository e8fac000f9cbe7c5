#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class TFDMemTable;

// A row's print quota: prints made and prints allowed (0 = no limit).
struct TCotaImpressao {
    int impressas = 0;
    int permitidas = 0;
    bool disponivel() const { return impressas < permitidas || permitidas == 0; }
};

// The quota of a row of the pending-documents table (row from 0), read without raising: none
// when the table lacks the row, or a count is missing, empty or not a whole number.
std::optional<TCotaImpressao> CotaImpressao(const TFDMemTable& table, int row);

// One pending document file as a row of the table gives it, read once: what the main window
// prints, the print window weighs and the journal writes down.
struct TDocumentoPendente {
    int idDocCtrlUsr = 0; // the control record: the user's print quota of the document
    int docId = 0;
    QString assunto; // the document's description
    TCotaImpressao cota;
    bool permiteVisualizar = false;
    bool permiteSelImpressora = false;
    QString arquivo; // where the service stores the file: folder, a backslash, name
};

// The row (from 0) as that value; none when the table lacks the row, or its id or a count is
// missing, empty or not a whole number: such a row cannot be weighed against its quota.
std::optional<TDocumentoPendente> DocumentoPendente(const TFDMemTable& table, int row);

// The text of a row's cell by column name, empty when the column is missing or the cell null.
QString TextoDaLinha(const TFDMemTable& table, int row, const QString& column);

// The path the service stores the row's file under: folder, a backslash, name.
QString ArquivoDaLinha(const TFDMemTable& table, int row);

// Raises qtde_impressao of every row whose control record (id_doc_ctrl_usr) has prints in
// porControle by that many: a record with two files has two rows. Rows without a readable id
// or count are left as the service sent them. The current row stays. Answers the rows raised.
QList<int> SomarImpressoes(TFDMemTable& table, const QHash<int, int>& porControle);
