// CExtDatabase::PrefixColumns: a column list qualified by a table alias.
#include "core/db/CExtDatabase.h"

#include <QStringList>

// The prefix brings its own dot: "ID, NAME" with prefix "t." and separator "," becomes
// "t.ID,t.NAME". Leading blanks go, so that the prefix touches the name. Without a separator the
// whole text counts as one column.
QString CExtDatabase::PrefixColumns(const QString& columns, const QString& prefix, const QString& separator)
{
    if (columns.isEmpty())
        return {};
    if (separator.isEmpty())
        return prefix + columns;
    QStringList items = columns.split(separator);
    for (QString& item : items) {
        qsizetype start = 0;
        while (start < item.size() && (item.at(start) == u' ' || item.at(start) == u'\t'))
            ++start;
        item = prefix + item.mid(start);
    }
    return items.join(separator);
}
