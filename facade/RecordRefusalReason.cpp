// The owners' names in a refusal.
#include "facade/RecordRefusalReason.h"

#include "facade/CDynDatabase.h"

#include "core/CException.h"

namespace zq::facade {

namespace {

// "user ANNA" or, for a user row that is gone, "user 42".
QString OwnerUser(CDynDatabase& db, std::int64_t user)
{
    // A user of 0 or less is not looked up and appears as its number, for example "user 0".
    const QString name = user > 0 ? db.m_tabAUser.GetDisplayValue(db.m_database, user, 0, 0).GetText().trimmed()
                                  : QString();
    return name.isEmpty() ? QStringLiteral("user %1").arg(user) : QStringLiteral("user %1").arg(name);
}

// There is no test for group 0 here; RefusalReason calls this only when OWNERG is not 0.
QString OwnerGroup(CDynDatabase& db, std::int64_t group)
{
    const QString name = db.m_tabAGroup.GetDisplayValue(db.m_database, group, 0, 0).GetText().trimmed();
    return QStringLiteral("group %1").arg(name.isEmpty() ? QString::number(group) : name);
}

} // namespace

QString RefusalReason(CDynDatabase& db, const s_Registration& reg, RecordRight right)
{
    // For any other right the result is empty and no name is read.
    if (right != RecordRight::Locked && right != RecordRight::NotOwner)
        return {};
    try {
        // A record of a table without owners is the administrator's: no owner to name.
        if (right == RecordRight::NotOwner && !db.IsOwnedTable(reg.OID))
            return QStringLiteral("Only the database administrator changes it.");
        // With OWNERU naming ANNA and OWNERG naming SALES this gives "user ANNA and the group
        // SALES"; with OWNERG 0 only "user ANNA". The article before it comes from the sentences
        // below.
        const QString owners = reg.OWNERG != 0 ? OwnerUser(db, reg.OWNERU) + QStringLiteral(" and the ")
                                                     + OwnerGroup(db, reg.OWNERG)
                                               : OwnerUser(db, reg.OWNERU);
        if (right == RecordRight::Locked)
            return QStringLiteral("It is owned by the %1; the owner, a member of the owner group or the database "
                                  "administrator can unlock it (Change owner, \"Change lock status\").")
                .arg(owners);
        return QStringLiteral("It is owned by the %1; you are neither its owner nor a member of its group.").arg(owners);
    } catch (const CException&) {
        // The names are a help: without them the refusal still stands.
        return {};
    }
}

// This form words the refusal as a change. For a refused deletion or a change of owner or lock,
// call the overload that takes a RefusedWrite.
QString RefusalWithReason(CDynDatabase& db, const s_Registration& reg, RecordRight right, const QString& outcome)
{
    return RefusalWithReason(db, reg, right, RefusedWrite::Change, outcome);
}

QString RefusalWithReason(CDynDatabase& db, const s_Registration& reg, RecordRight right, RefusedWrite write,
                          const QString& outcome)
{
    // The outcome is appended as it stands, so it must bring its own leading space, as in " The
    // changes are not saved.".
    QString text = RefusalText(right, write) + outcome;
    // The space is added only together with a reason, so a refusal without one does not end in a
    // blank. A locked record of ANNA's reads "The record is locked." plus the outcome, then "It is
    // owned by the user ANNA; ...".
    if (const QString reason = RefusalReason(db, reg, right); !reason.isEmpty())
        text += u' ' + reason;
    return text;
}

} // namespace zq::facade
