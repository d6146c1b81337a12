// CExtDatabase::PrefixColumns: a table's column list qualified for a join.
#include "core/db/CExtDatabase.h"

#include <QStringList>

QString CExtDatabase::PrefixColumns(const QString& columns, const QString& prefix, const QString& separator)
{
    if (columns.isEmpty())
        return {};
    if (separator.isEmpty())
        return prefix + columns;
    QStringList items = columns.split(separator);
    for (QString& item : items) {
        qsizetype start = 0;
        while (start < item.size() && (item[start] == u' ' || item[start] == u'\t'))
            ++start;
        item = prefix + item.mid(start);
    }
    return items.join(separator);
}
