#pragma once

#include <QFrame>
#include <vector>

class QTableView;
class TDocumentosModel;
class TFDMemTable;
class TFilterHeader;
class TFilterProxy;

// The pending-documents grid: a table view with a filter row under its header, a row
// indicator, vertical grid lines, rows as tall as their text and an (empty) footer. Columns
// keep their designed proportions across the grid's width.
class TDocumentosGrid : public QFrame {
    Q_OBJECT

public:
    // scale: logical pixels per designed pixel.
    explicit TDocumentosGrid(double scale, QWidget* parent = nullptr);
    ~TDocumentosGrid() override;

    // Binds the grid to the table (not owned); null shows no rows. The first row takes the focus.
    void setTable(TFDMemTable* table);
    // As setTable, for a newer list of the same user: the focused row, the selection and the
    // scroll position stay on the same records (by id_doc_ctrl_usr); the filter stays as set.
    void replaceTable(TFDMemTable* table);
    // The bound table closed or changed as a whole, or one row's values changed.
    void tableReset();
    void rowChanged(int row);

    // The focused row as a row of the table, -1 when no row has the focus.
    int focusedRow() const;

    QTableView* view() const { return tbvDocumentos; }
    TDocumentosModel* model() const { return FModel; }
    TFilterHeader* filterHeader() const { return FHeader; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyStyles(double scale);
    void fitColumns();
    void ensureCurrentRow();
    void resizeRows();
    void sizeRow(int row);
    void sizeVisibleRows();

    TDocumentosModel* FModel;
    TFilterProxy* FProxy;
    QTableView* tbvDocumentos;
    TFilterHeader* FHeader;
    QFrame* FFooter;
    // Per row of the view: sized to its text since the rows or the columns last changed.
    std::vector<bool> FSized;
    bool FFitting = false;
};
