/*
 * Builds CSV text: CsvText passes each value through csvCell, joins the cells with the separator
 * and ends each row with CR LF.
 */
#include "CsvText.h"

namespace {

QString csvCell(QString value, QChar separator)
{
    // The apostrophe goes in before the quoting, so with ";" the value =a;b becomes "'=a;b".
    if (!value.isEmpty() && QStringLiteral("=+-@\t\r").contains(value.front()))
        value.prepend(u'\'');
    if (value.contains(separator) || value.contains(u'"') || value.contains(u'\n') || value.contains(u'\r'))
        return u'"' + value.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    return value;
}

}

bool IsCsvSeparator(QChar c)
{
    // The apostrophe is refused too, as csvCell uses it as its own mark.
    return c != u'"' && c != u'\n' && c != u'\r' && c != u'\'' && !c.isLetterOrNumber();
}

QString CsvText(const QList<QStringList>& rows, QChar separator)
{
    QString text(QChar(0xFEFF));
    for (const QStringList& row : rows) {
        QStringList cells;
        for (const QString& value : row)
            cells.append(csvCell(value, separator));
        text += cells.join(separator) + QStringLiteral("\r\n");
    }
    return text;
}
