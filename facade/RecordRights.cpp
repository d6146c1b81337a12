// Who may change a registered record: the rule and its refusal texts.
#include "facade/RecordRights.h"

namespace zq::facade {

bool IsOwnedTable(std::optional<int> atableType)
{
    // A type of 65 has the bit (65 & 64 is 64) and is owned; a type of 1 is not.
    return !atableType || (*atableType & OwnedTableBit) != 0;
}

namespace {

bool IsOwnerOrInGroup(const s_Registration& reg, const RightsSubject& who)
{
    // User 0 stands for no user and must not match a record whose OWNERU is 0.
    if (who.user != 0 && reg.OWNERU == who.user)
        return true;
    // inGroup may be unset, and calling an empty std::function throws, so it is tested first.
    return reg.OWNERG != 0 && who.inGroup && who.inGroup(reg.OWNERG);
}

} // namespace

bool OwnerMayWrite(const s_Registration& reg, const RightsSubject& who)
{
    return reg.OWNER == who.thisDatabase && (reg.UMASK & 1) != 0 && IsOwnerOrInGroup(reg, who);
}

// The order of the tests decides which reason is given: a record both marked deleted and locked
// answers Deleted.
RecordRight CheckRecordChange(RecordChange change, const s_Registration& reg, bool ownedTable,
                              const RightsSubject& who)
{
    if (reg.IsDeleted())
        return RecordRight::Deleted;
    if (reg.OWNER != who.thisDatabase)
        return RecordRight::OtherDatabase;
    // This must come before the lock test. Records of these tables have UMASK 0 and would
    // otherwise be Locked even for the administrator.
    if (!ownedTable)
        return who.administrator ? RecordRight::Allowed : RecordRight::NotOwner;
    if (change == RecordChange::Access) {
        // The lock keeps the data, not the owner, from changes.
        return who.administrator || IsOwnerOrInGroup(reg, who) ? RecordRight::Allowed : RecordRight::NotOwner;
    }
    // The administrator gets no exception for data: on a locked record the answer is Locked, on
    // another user's unlocked one NotOwner, though Access is allowed on both.
    if ((reg.UMASK & 1) == 0)
        return RecordRight::Locked;
    return OwnerMayWrite(reg, who) ? RecordRight::Allowed : RecordRight::NotOwner;
}

QString RefusalText(RecordRight right, RefusedWrite write)
{
    switch (right) {
    case RecordRight::Deleted:
        return QStringLiteral("The record is marked deleted.");
    case RecordRight::OtherDatabase:
        return QStringLiteral("The record belongs to another database.");
    case RecordRight::Locked:
        return QStringLiteral("The record is locked.");
    // NotOwner lands here, and so would Allowed, so ask for a text only after a refusal. Only
    // these sentences depend on `write`.
    default:
        switch (write) {
        case RefusedWrite::Delete:
            return QStringLiteral("You may not delete this record.");
        case RefusedWrite::Access:
            return QStringLiteral("You may not change the owner or the lock of this record.");
        default:
            return QStringLiteral("You may not change this record.");
        }
    }
}

} // namespace zq::facade
