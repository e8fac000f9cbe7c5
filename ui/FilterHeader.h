#pragma once

#include <QHeaderView>
#include <QList>

class QLineEdit;
class QPushButton;

// A column header with a filter row below it: one edit under each column, shown once the user
// clicks the prompt that stands there while no filter is set, or asks for the row by key.
// The row lives in a strip owned by another widget (the grid) and laid over the room the header
// keeps free below its sections: children of the view are not in the accessibility tree.
class TFilterHeader : public QHeaderView {
    Q_OBJECT

public:
    static const char* const kPrompt;

    // stripHost: an ancestor of the header that holds the filter row.
    explicit TFilterHeader(QWidget* stripHost, QWidget* parent = nullptr);

    // One edit per column, named after the column, made when the row first opens.
    void setFilterColumns(const QStringList& names, const QStringList& captions);
    QPushButton* prompt() const { return FPrompt; }
    QWidget* strip() const { return FStrip; }
    // Null until the row first opens.
    QLineEdit* filterEdit(int column) const;
    QSize sizeHint() const override;
    // The width a section needs to show its whole caption.
    int captionWidth(int column) const;

    // Opens the row with the focus in that column's edit (the view's current column when -1).
    void openFilters(int column = -1);
    // Empties every edit; the row closes unless it holds the focus.
    void clearFilters();
    bool hasFilter() const;

    // Moves the edits under their columns (after a resize or a scroll).
    void placeFilters();

signals:
    void filterChanged(int column, const QString& text);
    // The user leaves the row by key for the list: with Down to its first row in that column.
    void leaveFilters(int column, bool toFirstRow);

protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int stripHeight() const;
    int currentColumn() const;
    void makeEdits();
    void updatePrompt();

    QWidget* FStripHost;
    QWidget* FStrip;
    QStringList FNames;
    QStringList FCaptions;
    QList<QLineEdit*> FEdits;
    QPushButton* FPrompt;
    // Where the mouse pressed the prompt, in its own coordinates; -1 when the press was no click.
    int FPressX = -1;
    bool FOpen = false;
};
