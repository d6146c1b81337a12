// The record filter's text form and its owner.
#include "modules/codelists/RecordFilter.h"

#include "core/TextUtil.h"
#include "facade/CDynDatabase.h"

#include <QStringList>

namespace zq::codelists {

namespace {

// Decimal kinds separated by ":"; the empty text is the empty list.
bool ParseKinds(const QString& text, CArrayEx<std::int64_t, std::int64_t>& out)
{
    out.clear();
    if (text.isEmpty())
        return true;
    // split keeps empty parts, so "104::67" yields an empty item that toLongLong rejects, and the
    // whole list fails. Kinds read before the bad item stay in `out`.
    for (const QString& item : text.split(u':')) {
        bool ok = false;
        const std::int64_t kind = item.toLongLong(&ok);
        if (!ok)
            return false;
        out.push_back(kind);
    }
    return true;
}

} // namespace

bool s_RecordFilter::ToString(QString& out) const
{
    // The five texts go in through one arg call, so a "%2" inside the name is not taken for a
    // marker. Name A, no owner, mode 1 and kinds 104 and 67 give "A=;1;104:67;;".
    out = QStringLiteral("%1=%2;%3;%4;%5;")
              .arg(EscapeString(name), owner, QString::number(mode), types.Join(QStringLiteral(":")),
                   parentTypes.Join(QStringLiteral(":")));
    return true;
}

QString s_RecordFilter::ToString() const
{
    QString text;
    ToString(text);
    return text;
}

bool s_RecordFilter::FromString(const QString& text)
{
    QString copy = text;
    // With a single separator, "A=;1;104:67;;" splits into six parts, the last one empty; dropping
    // that leaves five.
    copy.replace(u'=', u';');
    QStringList items = copy.split(u';');
    // A final ";" ends the last item and adds no empty one.
    if (copy.endsWith(u';'))
        items.removeLast();
    if (items.size() != 5)
        return false;
    s_RecordFilter parsed;
    bool ok = false;
    parsed.mode = items[2].toInt(&ok);
    if (!ok || !ParseKinds(items[3], parsed.types) || !ParseKinds(items[4], parsed.parentTypes))
        return false;
    parsed.name = UnescapeString(items[0]);
    parsed.owner = items[1];
    *this = std::move(parsed);
    return true;
}

std::int64_t s_RecordFilter::GetOwnerID(CDynDatabase& facade) const
{
    // The user bit is tested first and wins when both are set. FILTER_OWNER_ALL is not looked at:
    // a mode without the other two bits ends at 0.
    if (mode & FILTER_OWNER_USER)
        return facade.GetCurrentUserID();
    if (mode & FILTER_OWNER_OTHER)
    {
        const std::int64_t id = owner.isEmpty() ? 0 : facade.RID2ID(owner, true);
        return id > 0 ? id : -1;
    }
    return 0;
}

} // namespace zq::codelists
