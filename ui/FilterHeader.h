#pragma once

#include <QHeaderView>
#include <QList>

class QLineEdit;
class QPushButton;

// A column header with a filter row below it: one edit under each column, shown once the user
// clicks the prompt that stands there while no filter is set.
class TFilterHeader : public QHeaderView {
    Q_OBJECT

public:
    static const char* const kPrompt;

    explicit TFilterHeader(QWidget* parent = nullptr);

    // One edit per column, named after the column, made when the row first opens.
    void setFilterColumns(const QStringList& names, const QStringList& captions);
    QPushButton* prompt() const { return FPrompt; }
    QSize sizeHint() const override;

    // Moves the edits under their columns (after a resize or a scroll).
    void placeFilters();

signals:
    void filterChanged(int column, const QString& text);

protected:
    void updateGeometries() override;

private:
    int stripHeight() const;
    void makeEdits();
    void openFilters();
    void updatePrompt();

    QStringList FNames;
    QStringList FCaptions;
    QList<QLineEdit*> FEdits;
    QPushButton* FPrompt;
    bool FOpen = false;
};
