#pragma once

#include <QSortFilterProxyModel>
#include <QStringList>

// Keeps the rows whose cells contain, ignoring case, the text typed under each column.
class TFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit TFilterProxy(QObject* parent = nullptr);

    void setColumnFilter(int column, const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QStringList FFilters;
};
