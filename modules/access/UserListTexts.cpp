// Cell texts and colours of the user list.
#include "modules/access/UserListTexts.h"

#include "core/JoinStrings.h"
#include "facade/CDynDatabase.h"

#include <algorithm>

namespace zq::guard {

// Builds the cell texts and the row colour of the user list; the colour and the mask text come
// from the arguments alone, the others from the facade's tables. Group names are reached two ways:
// GroupsText looks up one user's memberships, while for a whole list MembershipsByUser is called
// once and GroupsOf then picks out each user's groups. Both ways end in GroupNamesText. GroupsOf
// relies on the order by user that MembershipsByUser leaves.
zq::win::COLORREF UserRowColor(bool deleted, bool checked)
{
    if (checked)
        return RowChecked;
    return deleted ? RowDeleted : RowWhite;
}

QString NewRecordsMaskText(std::int32_t umask)
{
    // A mask of 18 (bits 1 and 4) gives "ww-", 146 (bits 1, 4 and 7) gives "www".
    const auto bit = [umask](int n) { return QChar((umask >> n) & 1 ? u'w' : u'-'); };
    return QString(bit(1)) + bit(4) + bit(7);
}

QString HomeDatabaseText(CDynDatabase& facade, std::int32_t dbID, std::int64_t language)
{
    const std::int64_t base = facade.m_tabABase.FindDB(facade.m_database, dbID);
    if (base == 0)
        return QStringLiteral("%1 ???").arg(dbID);
    return facade.m_tabABase.GetDisplayValue(facade.m_database, base, language, 0).GetText();
}

QString AccountText(CDynDatabase& facade, const QString& accountRID, std::int64_t language)
{
    if (!facade.m_tableList.Exists(daoACCOUNT) || accountRID.isEmpty())
        return {};
    return facade.RID2Text(accountRID, language, 0).GetText();
}

QString GroupsText(CDynDatabase& facade, std::int64_t userID, std::int64_t language)
{
    CAUserGroupArray memberships;
    facade.m_tabAUserGroup.FindByUser(facade.m_database, userID, memberships);
    std::vector<std::int64_t> groups;
    groups.reserve(memberships.size());
    for (const s_AUserGroup& m : memberships)
        groups.push_back(m.AGROUP);
    return GroupNamesText(facade, groups, language);
}

GroupsByUser MembershipsByUser(CDynDatabase& facade)
{
    // A negative cached count is taken as 0, since cast to std::size_t it would ask for an
    // enormous block.
    GroupsByUser out;
    // Room for every cached membership at once: no second block while it grows.
    out.reserve(static_cast<std::size_t>(std::max(0, facade.m_tabAUserGroup.GetCachedCount())));
    facade.m_tabAUserGroup.WalkRows(facade.m_database, [&](std::int64_t, const s_AUserGroup& row) {
        out.emplace_back(row.AUSER, row.AGROUP);
        return true;
    });
    // Stable: each user's groups keep the order of the walk.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

std::vector<std::int64_t> GroupsOf(const GroupsByUser& memberships, std::int64_t user)
{
    // With the pairs (5,1), (7,2), (7,3), user 7 starts at the second pair and collects 2 and 3;
    // user 6 starts there too but collects nothing.
    const auto first = std::lower_bound(memberships.begin(), memberships.end(), user,
                                        [](const auto& entry, std::int64_t u) { return entry.first < u; });
    std::vector<std::int64_t> groups;
    for (auto it = first; it != memberships.end() && it->first == user; ++it)
        groups.push_back(it->second);
    return groups;
}

QString GroupNamesText(CDynDatabase& facade, const std::vector<std::int64_t>& groups, std::int64_t language)
{
    std::vector<QString> names;
    names.reserve(groups.size());
    for (const std::int64_t group : groups)
        names.push_back(facade.m_tabAGroup.GetDisplayValue(facade.m_database, group, language, 0).GetText());
    return JoinStrings(names, QStringLiteral("; "));
}

} // namespace zq::guard
