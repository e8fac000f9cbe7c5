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

// The text of a row's cell by column name, empty when the column is missing or the cell null.
QString TextoDaLinha(const TFDMemTable& table, int row, const QString& column);

// The path the service stores the row's file under: folder, a backslash, name.
QString ArquivoDaLinha(const TFDMemTable& table, int row);

// Raises qtde_impressao of every row whose control record (id_doc_ctrl_usr) has prints in
// porControle by that many: a record with two files has two rows. Rows without a readable id
// or count are left as the service sent them. The current row stays. Answers the rows raised.
QList<int> SomarImpressoes(TFDMemTable& table, const QHash<int, int>& porControle);
