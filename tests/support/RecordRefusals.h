// Records the user may not change, for the refusal tables of the module
// tests: the cases, a second user with a group the current user is not in
// (and one he is in), a third user the owner boxes hand records to, the
// accounts and links the records hang on, a record put into a case as another
// client would do it, and a mark of the database's journal that tells what was written since.
//
//   options.seed = [](zq::fb::FbSession& s) { zq::test::SeedStranger(s); ... };
//   ...
//   zq::test::MakeRecordCase(host, note.REG_ID, zq::test::RecordCase::Locked);
//   const zq::test::WriteMark mark(host);
//   ... the user's write ...
//   EXPECT_EQ(mark.WrittenSince(), "");   // no row, no registration, no link
#pragma once

#include "platform/fbcreate/FbSession.h"

#include <cstdint>
#include <map>
#include <string>

namespace zq::test {

class ModuleTestHost;

enum class RecordCase {
    Writable,     // as written: the current user's, unlocked
    GroupMember,  // another user's, in a group the current user is in: writable
    Locked,       // the current user's, UMASK bit 0 clear
    OtherUser,    // another user's, no group
    OtherGroup,   // another user's, in a group without the current user
    Deleted,      // marked deleted (REGISTRATION.TYPE bit 0)
    Missing,      // removed by another user: no registration, no row, no links
};

// The cases a write must refuse, in table order.
inline constexpr RecordCase RefusedCases[] = {RecordCase::Locked, RecordCase::OtherUser, RecordCase::OtherGroup,
                                              RecordCase::Deleted, RecordCase::Missing};

const char* RecordCaseName(RecordCase c);
// Whether the current user may change a record in this case.
inline bool IsWritableCase(RecordCase c) { return c == RecordCase::Writable || c == RecordCase::GroupMember; }

// The second user ("STRANGER", no account, the database administrator), his
// group "STRANGERS" and the group "SHARED" of the two users; the first user,
// the one logged in, is an ordinary user.
inline constexpr std::int64_t StrangerUser = 890001;
inline constexpr std::int64_t StrangerGroup = 890011;
inline constexpr std::int64_t SharedGroup = 890012;

// Adds them; for ModuleHostOptions::seed.
void SeedStranger(zq::fb::FbSession& s);

// A third user ("HANNA") with an account of his own, `account` (a person
// of the first user, see AddOwnAccount): the owner boxes hand records to him.
// For ModuleHostOptions::seed.
void SeedHandedUser(zq::fb::FbSession& s, std::int64_t user, std::int64_t account);

// An account of the first user, unlocked: REGISTRATION `rID` with REG_ID
// "9<rID>", ACCOUNT row rID + 500000; `kind` 2 a person, 4 a group.
void AddOwnAccount(ModuleTestHost& host, std::int64_t rID, const std::string& name, int kind = 2);
// Links `rID` to `linkRID` under the relation index, as a module's page does.
void LinkRecords(ModuleTestHost& host, std::int64_t rID, std::int64_t linkRID, std::int64_t relIndex);

// Puts the record into the case on a session of its own (another client),
// then refreshes the host's caches as the watchdog would.
void MakeRecordCase(ModuleTestHost& host, std::int64_t rID, RecordCase c);

// The journal's counts of written and deleted rows per table at the time of
// the mark (every table listed in ATABLE counts its inserts and updates).
class WriteMark
{
public:
    explicit WriteMark(ModuleTestHost& host);
    // The tables written since, "NOTE +1, OBJECT_RELATION2 -2" (+ rows
    // inserted or updated, - rows deleted); empty when nothing was written.
    std::string WrittenSince() const;

private:
    std::map<std::string, std::int64_t> Counts() const;

    ModuleTestHost& m_host;
    std::map<std::string, std::int64_t> m_counts;
};

} // namespace zq::test
