/*
 * Turns rows of the pending-documents table into plain values and adds prints to the table's
 * counts. Reads go by position and leave the cursor alone; SomarImpressoes moves it, because a
 * field is written at the current row. DocumentoPendente builds on CotaImpressao, whose answer
 * also proves that the row exists before the other cells are read.
 */
#include "DocumentoPendente.h"

#include "FDMemTable.h"

namespace {

std::optional<int> inteiro(const TFDMemTable& table, int row, int column)
{
    // The column test comes first: FindField answers -1 for a missing column, and IsNull throws on
    // that index.
    if (column < 0 || table.IsNull(row, column))
        return std::nullopt;
    return parseInteger(table.CellText(row, column));
}

std::optional<int> inteiro(const TFDMemTable& table, int row, const QString& column)
{
    return inteiro(table, row, table.FindField(column));
}

} // namespace

std::optional<TCotaImpressao> CotaImpressao(const TFDMemTable& table, int row)
{
    // IsNull throws for a row outside the table, so the range is settled here.
    if (!table.Active() || row < 0 || row >= table.RecordCount())
        return std::nullopt;
    const auto impressas = inteiro(table, row, QStringLiteral("qtde_impressao"));
    const auto permitidas = inteiro(table, row, QStringLiteral("qtde_imp_permitida"));
    if (!impressas || !permitidas)
        return std::nullopt;
    return TCotaImpressao { *impressas, *permitidas };
}

std::optional<TDocumentoPendente> DocumentoPendente(const TFDMemTable& table, int row)
{
    const auto cota = CotaImpressao(table, row);
    const auto id = cota ? inteiro(table, row, QStringLiteral("id_doc_ctrl_usr")) : std::nullopt;
    if (!id)
        return std::nullopt;
    TDocumentoPendente doc;
    doc.idDocCtrlUsr = *id;
    doc.docId = inteiro(table, row, QStringLiteral("doc_id")).value_or(0);
    doc.assunto = TextoDaLinha(table, row, QStringLiteral("assunto"));
    doc.cota = *cota;
    // Only a capital S grants it; a null cell or a missing column reads as empty text and gives
    // false.
    doc.permiteVisualizar = TextoDaLinha(table, row, QStringLiteral("permite_visualizar")) == u"S";
    doc.permiteSelImpressora = TextoDaLinha(table, row, QStringLiteral("permite_sel_printer")) == u"S";
    doc.arquivo = ArquivoDaLinha(table, row);
    return doc;
}

QString TextoDaLinha(const TFDMemTable& table, int row, const QString& column)
{
    const int index = table.FindField(column);
    return index < 0 ? QString() : table.CellText(row, index);
}

QString ArquivoDaLinha(const TFDMemTable& table, int row)
{
    // With both parts empty the result is a lone backslash, not empty text.
    return TextoDaLinha(table, row, QStringLiteral("diretorio_arquivo")) + u'\\'
        + TextoDaLinha(table, row, QStringLiteral("nome_arquivo"));
}

QList<int> SomarImpressoes(TFDMemTable& table, const QHash<int, int>& porControle)
{
    QList<int> raised;
    if (!table.Active() || table.RecordCount() == 0 || porControle.isEmpty())
        return raised;
    // The columns are looked up once, not once per row.
    const int colunaId = table.FindField(QStringLiteral("id_doc_ctrl_usr"));
    const int colunaQtde = table.FindField(QStringLiteral("qtde_impressao"));
    if (colunaId < 0 || colunaQtde < 0)
        return raised;
    const int recNo = table.RecNo();
    for (int row = 0; row < table.RecordCount(); ++row) {
        const auto id = inteiro(table, row, colunaId);
        const auto qtde = inteiro(table, row, colunaQtde);
        // An id absent from porControle gives 0, so its row is skipped like one without a readable
        // id.
        const int n = id ? porControle.value(*id) : 0;
        if (n == 0 || !qtde)
            continue;
        // setRecNo counts rows from 1, the loop from 0.
        table.setRecNo(row + 1);
        table.Edit();
        // With 2 prints stored and 3 in porControle the cell becomes 5; a second row of the same
        // id gets the 3 added to its own count.
        table.Fields(colunaQtde).setAsInteger(*qtde + n);
        table.Post();
        raised.append(row);
    }
    table.setRecNo(recNo);
    return raised;
}
