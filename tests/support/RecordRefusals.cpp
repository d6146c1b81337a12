// Records the user may not change, for the refusal tables of the module tests.
#include "tests/support/RecordRefusals.h"

#include "tests/support/ModuleTestHost.h"

#include "facade/CDynDatabase.h"

#include <stdexcept>

namespace zq::test {

namespace {

// Writes the users, groups, accounts and links the refusal tests need as plain SQL, puts a record
// into one of the cases, and reads the database's journal to tell what was written. The seeding
// functions take a bare session, while AddOwnAccount, LinkRecords and MakeRecordCase work on a
// host and end by refreshing its caches. The ownership cases of MakeRecordCase point at the ids
// SeedStranger inserts, so that seed has to come first. A WriteMark belongs after the case is
// made; taken earlier, it would count the case's own statements as writes.
std::string Str(std::int64_t n) { return std::to_string(n); }

// A registered row of AUSER or AGROUP of this database.
void SeedRegistered(zq::fb::FbSession& s, std::int64_t id, const char* table, int oid)
{
    // The registration's ID is the row's plus 5: user 890001 gets 890006, with REG_ID
    // '1000890006'. The owner is the DB_ID of ABASE row 1010; without that row the SELECT is empty
    // and nothing is inserted.
    s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") SELECT " + Str(id + 5)
              + ", '" + Str(1000000000 + id + 5) + "', '" + table + "', DB_ID, 1, " + std::to_string(oid)
              + ", 1, 0 FROM ABASE WHERE ID = 1010");
}

// `user` is a piece of SQL, not a value: a number or a subselect in parentheses. RDB$DATABASE has
// exactly one row, so one membership is inserted.
void SeedMember(zq::fb::FbSession& s, std::int64_t id, const std::string& user, std::int64_t group)
{
    s.execute("INSERT INTO AUSER_GROUP (ID, AGROUP, AUSER) SELECT " + Str(id) + ", " + Str(group) + ", " + user
              + " FROM RDB$DATABASE");
}

// The account's registration and row, on a session or through the host.
std::string AccountRegistration(std::int64_t rID, int kind)
{
    return "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, OWNERG, UMASK, "
           "\"TYPE\") SELECT " + Str(rID) + ", '9" + Str(rID) + "', 'ACCOUNT', 1021, DB_ID, " + std::to_string(kind)
        + ", 104, (SELECT MIN(ID) FROM AUSER), 0, 1, 0 FROM ABASE WHERE ID = 1010";
}

std::string AccountRow(std::int64_t rID, const std::string& name)
{
    // REG_ID here holds the registration's ID, not its '9...' text; MakeRecordCase finds the row
    // to delete by this same column.
    return "INSERT INTO ACCOUNT (ID, REG_ID, NAME, SET0) VALUES (" + Str(rID + 500000) + ", " + Str(rID) + ", '" + name
        + "', 0)";
}

} // namespace

const char* RecordCaseName(RecordCase c)
{
    switch (c) {
    case RecordCase::Writable: return "writable";
    case RecordCase::GroupMember: return "in the user's group";
    case RecordCase::Locked: return "locked";
    case RecordCase::OtherUser: return "another user's";
    case RecordCase::OtherGroup: return "another group's";
    case RecordCase::Deleted: return "marked deleted";
    case RecordCase::Missing: return "missing";
    }
    return "?";
}

// The order matters at the end: the logged-in user is looked up through AOPTION DBADMIN, so his
// membership must be inserted before the last statement names STRANGER there. Afterwards the
// lookup would find the stranger instead.
void SeedStranger(zq::fb::FbSession& s)
{
    SeedRegistered(s, StrangerUser, "AUSER", 110);
    s.execute("INSERT INTO AUSER (ID, REG_ID, NAME, NOTE, \"TYPE\", ABASE, UMASK) SELECT " + Str(StrangerUser) + ", "
              + Str(StrangerUser + 5) + ", 'STRANGER', 'another user', 0, DB_ID, 1 FROM ABASE WHERE ID = 1010");
    for (const auto& [group, name] : {std::pair {StrangerGroup, "STRANGERS"}, std::pair {SharedGroup, "SHARED"}}) {
        SeedRegistered(s, group, "AGROUP", 111);
        s.execute("INSERT INTO AGROUP (ID, REG_ID, NAME) VALUES (" + Str(group) + ", " + Str(group + 5) + ", '" + name
                  + "')");
    }
    SeedMember(s, 890021, Str(StrangerUser), StrangerGroup);
    SeedMember(s, 890022, Str(StrangerUser), SharedGroup);
    // The user the tests log in as: the one the new database names its administrator.
    SeedMember(s, 890023,
               "(SELECT ID FROM AUSER WHERE UPPER(NAME) = (SELECT UPPER(\"VALUE\") FROM AOPTION WHERE NAME = 'DBADMIN'))",
               SharedGroup);
    // The stranger administers the database: the one logged in is an ordinary
    // user, to whom another's owner is no more open than his data.
    s.execute("UPDATE AOPTION SET \"VALUE\" = 'STRANGER' WHERE NAME = 'DBADMIN'");
}

// The user row has REG_ID 0 and gets no registration; it is tied to the account by ACCOUNT_RID,
// which must match the '9' prefix AccountRegistration writes (account 700 gives '9700').
void SeedHandedUser(zq::fb::FbSession& s, std::int64_t user, std::int64_t account)
{
    s.execute(AccountRegistration(account, 2));
    s.execute(AccountRow(account, "Hanna Handed"));
    s.execute("INSERT INTO AUSER (ID, REG_ID, NAME, NOTE, \"TYPE\", ABASE, UMASK, ACCOUNT_RID) SELECT " + Str(user)
              + ", 0, 'HANNA', 'third user', 0, DB_ID, 1, '9" + Str(account) + "' FROM ABASE WHERE ID = 1010");
}

void AddOwnAccount(ModuleTestHost& host, std::int64_t rID, const std::string& name, int kind)
{
    host.Execute(AccountRegistration(rID, kind));
    host.Execute(AccountRow(rID, name));
    UpdateCacheNow(host.Facade());
}

void LinkRecords(ModuleTestHost& host, std::int64_t rID, std::int64_t linkRID, std::int64_t relIndex)
{
    s_ObjectRelation2 link;
    link.REG_ID = rID;
    link.LINK_REG_ID = linkRID;
    link.REL_INDEX = relIndex;
    // Add returns 0 on success; anything else throws, so a test does not go on without its link.
    if (host.Facade().m_tabObjectRelation2.Add(host.Database(), &link) != 0)
        throw std::runtime_error("LinkRecords: " + Str(rID) + " to " + Str(linkRID) + " not linked");
    UpdateCacheNow(host.Facade());
}

// Each case changes only the columns that set it apart and nothing is undone, so it expects a
// fresh record that is still writable.
void MakeRecordCase(ModuleTestHost& host, std::int64_t rID, RecordCase c)
{
    const std::string where = " WHERE ID = " + Str(rID);
    switch (c) {
    case RecordCase::Writable:
        break;
    case RecordCase::GroupMember:
        host.Execute("UPDATE REGISTRATION SET OWNERU = " + Str(StrangerUser) + ", OWNERG = " + Str(SharedGroup) + where);
        break;
    case RecordCase::Locked:
        // 65534 is 0xFFFE: bit 0 is cleared and bits 1 to 15 are kept, so a UMASK of 3 becomes 2.
        host.Execute("UPDATE REGISTRATION SET UMASK = BIN_AND(UMASK, 65534)" + where);
        break;
    case RecordCase::OtherUser:
        host.Execute("UPDATE REGISTRATION SET OWNERU = " + Str(StrangerUser) + ", OWNERG = NULL" + where);
        break;
    case RecordCase::OtherGroup:
        host.Execute("UPDATE REGISTRATION SET OWNERU = " + Str(StrangerUser) + ", OWNERG = " + Str(StrangerGroup) + where);
        break;
    case RecordCase::Deleted:
        // COALESCE is needed because BIN_OR with NULL gives NULL, which would leave the record
        // unmarked; NULL becomes 1, and 2 becomes 3.
        host.Execute("UPDATE REGISTRATION SET \"TYPE\" = BIN_OR(COALESCE(\"TYPE\", 0), 1)" + where);
        break;
    case RecordCase::Missing: {
        auto session = host.Scratch().attach();
        // The table's name is known only from the registration, so it is read first and the
        // registration is deleted last.
        const std::string table = session.queryValue("SELECT \"TABLE\" FROM REGISTRATION" + where);
        if (table.empty())
            throw std::runtime_error("MakeRecordCase: no registration " + Str(rID));
        session.execute("DELETE FROM \"" + table + "\" WHERE REG_ID = " + Str(rID));
        session.execute("DELETE FROM OBJECT_RELATION2 WHERE REG_ID = " + Str(rID) + " OR LINK_REG_ID = " + Str(rID));
        session.execute("DELETE FROM REGISTRATION" + where);
        break;
    }
    }
    UpdateCacheNow(host.Facade());
}

// Counts() uses m_host, so m_host must stay declared before m_counts: members are initialised in
// the order of declaration.
WriteMark::WriteMark(ModuleTestHost& host) : m_host(host), m_counts(Counts()) {}

std::map<std::string, std::int64_t> WriteMark::Counts() const
{
    // Written rows count up by table name, deleted ones under "-" and the name.
    auto session = m_host.Scratch().attach();
    std::map<std::string, std::int64_t> counts;
    const auto read = [&](const char* sql) {
        for (const std::string& line : session.queryColumn(sql)) {
            // Each line is name=count, split at the last equals sign: "NOTE=12" is stored as 12
            // under NOTE.
            const auto at = line.rfind('=');
            counts[line.substr(0, at)] = std::stoll(line.substr(at + 1));
        }
    };
    read("SELECT TRIM(a.NAME) || '=' || j.CHANGE_ID FROM JTABLE j JOIN ATABLE a ON a.ID = j.ATABLE_ID");
    read("SELECT '-' || TRIM(a.NAME) || '=' || COUNT(*) FROM JDELETE d JOIN ATABLE a ON a.ID = d.DELETE_TABLE_ID "
         "GROUP BY a.NAME");
    return counts;
}

// Compares a new reading with the one of the mark. With NOTE at 12 then and 13 now, the text is
// "NOTE +1"; a "-NOTE" that has risen by 2 gives "NOTE -2". The map sorts the minus sign before
// letters, so deletions come first in the text.
std::string WriteMark::WrittenSince() const
{
    std::string out;
    for (const auto& [name, count] : Counts()) {
        const auto before = m_counts.find(name);
        // A name the mark did not have counts from 0, as with the first deletion from a table.
        const std::int64_t change = count - (before == m_counts.end() ? 0 : before->second);
        if (change == 0)
            continue;
        if (!out.empty())
            out += ", ";
        out += name[0] == '-' ? name.substr(1) + " -" + Str(change) : name + " +" + Str(change);
    }
    return out;
}

} // namespace zq::test
