// Who may change a registered record: the one rule that the host's record
// operations, the record windows and the modules ask.
//
// - A record marked deleted, and a record owned by another database, is never
//   changed here.
// - Records of owned tables (ATABLE.TYPE bit 6, "user space": tasks, notes,
//   accounts, ...) carry an owner user, group and lock. Their data is changed
//   by the owner user or a member of the owner group while the record is
//   unlocked (UMASK bit 0 set). Their lock, owner and group are changed by
//   the owner user, a member of the owner group, locked or not, or by the
//   database administrator.
// - Records of tables without owners (users, groups, languages, code lists,
//   the geographic classification) have no owner and UMASK 0: they are the
//   database administrator's, who alone changes them, their texts and links.
#pragma once

#include "catalogue/CDAOTabRegistration.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace zq::facade {

// The bit of ATABLE.TYPE that marks a table whose records have owners.
inline constexpr int OwnedTableBit = 0x40;

// Whether records of a table have owners, given its ATABLE.TYPE (nullopt: the
// table has no ATABLE row, and is taken as owned, the stricter reading).
bool IsOwnedTable(std::optional<int> atableType);

enum class RecordChange {
    Data,    // the record's rows, its links, its language, its deletion
    Access,  // its lock (UMASK bit 0), owner user or owner group
};

enum class RecordRight {
    Allowed,
    Deleted,        // the record is marked deleted
    OtherDatabase,  // OWNER is another database
    Locked,         // UMASK bit 0 is clear
    NotOwner,       // the user is neither the owner nor in the owner group
};

// The one asking.
struct RightsSubject {
    int thisDatabase = -1;       // DBID of this database
    std::int64_t user = 0;       // the user's AUSER ID (0: no user)
    bool administrator = false;  // the login is the database administrator
    // Whether the user belongs to the group (asked only for groups other than 0).
    std::function<bool(std::int64_t group)> inGroup;
};

// The owner's write right on a record of an owned table: this database owns
// it, it is unlocked, and the user is its owner or in its group.
bool OwnerMayWrite(const s_Registration& reg, const RightsSubject& who);

RecordRight CheckRecordChange(RecordChange change, const s_Registration& reg, bool ownedTable,
                              const RightsSubject& who);

inline bool MayChangeRecord(RecordChange change, const s_Registration& reg, bool ownedTable, const RightsSubject& who)
{
    return CheckRecordChange(change, reg, ownedTable, who) == RecordRight::Allowed;
}

// What the refused user tried: the sentence names it ("You may not delete
// this record."); a lock, another database or a deletion mark refuse all alike.
enum class RefusedWrite {
    Change,  // the record's data or links
    Delete,  // the record itself
    Access,  // its owner, owner group or lock (RecordChange::Access)
};

// Why a change of the record is refused, for the user ("The record is locked.").
QString RefusalText(RecordRight right, RefusedWrite write = RefusedWrite::Change);

} // namespace zq::facade
