#pragma once

#include "DocumentosModel.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <array>
#include <vector>

class QTableView;
class TFDMemTable;
class TFilterHeader;
class TFilterProxy;

// The pending-documents grid: a table view with a filter row under its header, a row
// indicator, vertical grid lines, rows as tall as their text and an (empty) footer. Every column
// is at least as wide as its caption; the description takes the room the others leave.
//
// Keys (anywhere in the window): Ctrl+F opens the filter row in the current column's edit,
// Ctrl+Shift+F clears every filter. In an edit, Down goes to the first row shown, Escape empties
// the edit and, when it is empty, goes back to the list.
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

    // The widths the user gave columns by hand, one per column, 0 where the grid sizes it.
    QList<int> userColumnWidths() const;
    void setUserColumnWidths(const QList<int>& widths);

    void openFilters();
    void clearFilters();

    QTableView* view() const { return tbvDocumentos; }
    TDocumentosModel* model() const { return FModel; }
    TFilterHeader* filterHeader() const { return FHeader; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyStyles(double scale);
    void fitColumns();
    void columnResized(int column);
    void leaveFilters(int column, bool toFirstRow);
    void describeRows();
    void ensureCurrentRow();
    void resizeRows();
    void sizeRow(int row);
    void sizeVisibleRows();

    const double FScale;
    TDocumentosModel* FModel;
    TFilterProxy* FProxy;
    QTableView* tbvDocumentos;
    TFilterHeader* FHeader;
    QFrame* FFooter;
    std::array<int, TDocumentosModel::ColumnCount> FUserWidths {};
    // Per row of the view: sized to its text since the rows or the columns last changed.
    std::vector<bool> FSized;
    // Heights by the rows' texts, for the columns' widths of now: a newer list mostly repeats them.
    QHash<QString, int> FHeights;
    bool FFitting = false;
};
