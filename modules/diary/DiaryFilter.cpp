// The text form of a diary filter.
#include "modules/diary/DiaryFilter.h"

#include "core/TextUtil.h"
#include "facade/CDynDatabase.h"

#include <QStringList>

namespace {

// EscapeString leaves '=' as it is, but '=' ends the name part: it is
// written as '#' followed by '=' + 55 ('t'), which UnescapeString reads back.
QString EscapeName(const QString& name)
{
    QString escaped = EscapeString(name);
    escaped.replace(u'=', QStringLiteral("#t"));
    return escaped;
}

} // namespace

QString s_DiaryFilter::ToString(CDynDatabase& facade) const
{
    const QString rid = rID > 0 ? facade.rID2RID(rID, true) : QString();
    return QStringLiteral("%1=%2;%3").arg(EscapeName(name), rid, QString::number(flags));
}

bool s_DiaryFilter::FromString(CDynDatabase& facade, const QString& text)
{
    QString split = text;
    split.replace(u'=', u';');
    const QStringList parts = split.split(u';');
    if (parts.size() != 3)
        return false;
    bool number = false;
    const int readFlags = parts[2].trimmed().toInt(&number);
    if (!number)
        return false;
    const QString rid = parts[1].trimmed();
    std::int64_t readRID = 0;
    std::int64_t readID = 0;
    // A filter of the logged-in user may have been written without account.
    if (!rid.isEmpty()) {
        readRID = facade.RID2rID(rid, true);
        readID = readRID > 0 ? facade.rID2ID(readRID, true) : 0;
        if (readRID <= 0 || readID <= 0)
            return false;
    }
    name = UnescapeString(parts[0]);
    rID = readRID;
    ID = readID;
    flags = readFlags;
    return true;
}
