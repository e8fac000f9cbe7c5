#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>

class TFDMemTable;

// The pending-documents table as the grid shows it: seven read-only text columns. The table
// stays its owner's; the owner tells the model when it replaces or closes the table and when
// a row's values change.
class TDocumentosModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        ID,
        SubCategoria,
        Categoria,
        DescDocumento,
        DataDocumento,
        QtdeAcesso,
        QtdeImpressao,
        ColumnCount
    };

    struct ColumnInfo {
        const char* name; // object name of the grid column
        const char* caption; // UTF-8
        const char* field; // column of the pending-documents table
        int width; // designed width, pixels at 120 pixels per inch
    };
    static const ColumnInfo& columnInfo(int column);

    explicit TDocumentosModel(QObject* parent = nullptr);

    // Null, or a closed table, shows no rows.
    void setTable(TFDMemTable* table);
    TFDMemTable* table() const { return FTable; }
    // The table's rows or columns changed as a whole (closed, reloaded).
    void tableReset();
    void rowChanged(int row);

    // A cell's text without going through a QVariant; empty where the answer lacks the column.
    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void findFields();

    TFDMemTable* FTable = nullptr;
    std::array<int, ColumnCount> FFieldIndex {};
};
