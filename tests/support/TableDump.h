#pragma once

#include "FDMemTable.h"

#include <QStringList>

// A table as one line, for comparing in tests: "columns|row|row", a null cell as "~".
inline QString dump(TFDMemTable& table)
{
    if (!table.Active())
        return table.FieldCount() == 0 ? QStringLiteral("closed") : QStringLiteral("closed with columns!");
    QStringList parts;
    QStringList names;
    for (int c = 0; c < table.FieldCount(); ++c)
        names << table.FieldName(c);
    parts << names.join(u',');
    for (int r = 0; r < table.RecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table.FieldCount(); ++c)
            cells << (table.IsNull(r, c) ? QStringLiteral("~") : table.CellText(r, c));
        parts << cells.join(u',');
    }
    return parts.join(u'|');
}
