/*
 * Keeps one filter text per source column and accepts a row only when each non-empty text occurs
 * in its cell's display text.
 */
#include "FilterProxy.h"

TFilterProxy::TFilterProxy(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

void TFilterProxy::setColumnFilter(int column, const QString& text)
{
    if (column < 0)
        return;
    // Setting column 2 first grows the list to three entries; the empty ones added before it
    // restrict nothing.
    while (FFilters.size() <= column)
        FFilters.append(QString());
    // An unchanged text spares filtering all the rows again.
    if (FFilters[column] == text)
        return;
    FFilters[column] = text;
    invalidateRowsFilter();
}

bool TFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    for (int column = 0; column < FFilters.size(); ++column) {
        const QString& filter = FFilters[column];
        if (filter.isEmpty())
            continue;
        const QString cell = sourceModel()->index(sourceRow, column, sourceParent).data().toString();
        if (!cell.contains(filter, Qt::CaseInsensitive))
            return false;
    }
    return true;
}
