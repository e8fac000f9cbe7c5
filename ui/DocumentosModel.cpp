/*
 * Presents the records of a TFDMemTable to Qt views as a fixed set of read-only text columns.
 * Binding a table looks up each column's field once, and cell reads then use the kept positions.
 * Rows are read from the table on demand, so a change in it reaches the views only when tableReset
 * or rowChanged announces it.
 */
#include "DocumentosModel.h"

#include "FDMemTable.h"

namespace {

// Entries stand in the order of the column numbers, which index this array directly. The last
// value is a width before scaling: at scale 1.5, 69 becomes 103.5, which the grid rounds to 104.
const TDocumentosModel::ColumnInfo kColumns[] = {
    { "tbvDocumentosID", QT_TRANSLATE_NOOP("TDocumentosModel", "ID"), "id_doc_ctrl_usr", 69 },
    { "tbvDocumentosSubCategoria", QT_TRANSLATE_NOOP("TDocumentosModel", "Sub Categoria"),
        "cat_descricao_pai", 181 },
    { "tbvDocumentosCategoria", QT_TRANSLATE_NOOP("TDocumentosModel", "Categoria"), "cat_descricao", 209 },
    { "tbvDocumentosDescDocumento", QT_TRANSLATE_NOOP("TDocumentosModel", "Descrição do documento"),
        "assunto", 229 },
    { "tbvDocumentosDataDocumento", QT_TRANSLATE_NOOP("TDocumentosModel", "Data documento"), "doc_data",
        128 },
    { "tbvDocumentosQtdeAcesso", QT_TRANSLATE_NOOP("TDocumentosModel", "Qtde acesso"), "qtde_acesso", 73 },
    { "tbvDocumentosQtdeImpressao", QT_TRANSLATE_NOOP("TDocumentosModel", "Qtde Impressão"), "qtde_impressao",
        94 },
};
// Catches a missing or extra entry, but not two that are swapped.
static_assert(std::size(kColumns) == TDocumentosModel::ColumnCount);

} // namespace

const TDocumentosModel::ColumnInfo& TDocumentosModel::columnInfo(int column)
{
    // Unchecked: column must lie from 0 to ColumnCount - 1.
    return kColumns[column];
}

TDocumentosModel::TDocumentosModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    FFieldIndex.fill(-1);
}

void TDocumentosModel::setTable(TFDMemTable* table)
{
    beginResetModel();
    FTable = table;
    // Must come before endResetModel, when views start reading cells again through these
    // positions.
    findFields();
    endResetModel();
}

void TDocumentosModel::tableReset()
{
    // Binding the same table again repeats the field lookup, as its fields may have moved.
    setTable(FTable);
}

void TDocumentosModel::rowChanged(int row)
{
    // Takes a table row, not a row of the filtered view; one out of range is ignored.
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void TDocumentosModel::findFields()
{
    for (int c = 0; c < ColumnCount; ++c)
        FFieldIndex[c] = FTable ? FTable->FindField(QString::fromLatin1(kColumns[c].field)) : -1;
}

int TDocumentosModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent has no children; a closed table counts as empty.
    if (parent.isValid() || !FTable || !FTable->Active())
        return 0;
    return FTable->RecordCount();
}

int TDocumentosModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TDocumentosModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    // The grid's delegate gives the tooltip, and only to a cell cut short.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    return text(index.row(), index.column());
}

QString TDocumentosModel::text(int row, int column) const
{
    // A column the answer lacks shows as empty cells.
    const int field = column >= 0 && column < ColumnCount ? FFieldIndex[column] : -1;
    // Only the column is checked here, so direct callers must keep row below rowCount().
    return field < 0 || !FTable ? QString() : FTable->CellText(row, field);
}

QVariant TDocumentosModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < ColumnCount
        && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole))
        return tr(kColumns[section].caption);
    // The row indicator shows no numbers.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QString();
    return {};
}

Qt::ItemFlags TDocumentosModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
