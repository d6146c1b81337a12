// What the module tables' column lists, display texts and search columns share.
#include "moduletables/CModuleTable.h"

#include <QStringList>

namespace zq::moduletables {

QString QuotedColumns(std::initializer_list<const char*> names)
{
    QStringList quoted;
    for (const char* name : names)
        quoted << QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
    return quoted.join(QStringLiteral(", "));
}

CSegmentedText PlainText(const QString& text)
{
    return text.isEmpty() ? CSegmentedText() : CSegmentedText(text);
}

const s_SearchColumn* SubjectTextColumns()
{
    static const s_SearchColumn columns[] = {{1, u"SUBJECT", u"Subject"}, {2, u"TEXT", u"Text"}, {}};
    return columns;
}

} // namespace zq::moduletables
