// The server's write-rights rule under test (ServerRulesTest): the people
// and records every case starts from (the user, another user, their groups,
// notes, accounts, documents and records outside user space at fixed
// numbers, written as SYSDBA), what a refused statement must leave as it
// was, and a user's attempt at plain SQL in the program's words, through
// libfbclient in read committed or through the ODBC driver in any isolation.
#pragma once

#include "ServerLogins.h"

#include "core/db/CDatabase.h"
#include "facade/RecordRights.h"
#include "platform/fbcreate/FbSession.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CExtDatabase;

namespace zq::rulestest {

// The people and records every case starts from (IDs are rIDs; a note's
// row is its rID + 1).
constexpr std::int64_t User = 98101;       // the user's login
constexpr std::int64_t Other = 98102;      // another user
constexpr std::int64_t Group = 98150;      // the user's group
constexpr std::int64_t OtherGroup = 98151; // a group he is not in
constexpr std::int64_t NoGroup = 999999;    // a group that does not exist
// Ten numbers from here on the sequence gave the other user's connections
// (CaseNumbers), none of the user's.
constexpr std::int64_t ColleaguesNumbers = 98400;

struct Registration {
    std::int64_t rID;
    const char* table;
    int oid;
    int owner;  // database
    std::int64_t owneru;
    std::int64_t ownerg;
    int umask;
    int type;
    int otype = 1;
};

constexpr Registration Mine{98201, "NOTE", 103, 1, User, 0, 1, 0};
constexpr Registration Theirs{98211, "NOTE", 103, 1, Other, 0, 1, 0};
constexpr Registration MineLocked{98221, "NOTE", 103, 1, User, 0, 0, 0};
constexpr Registration Grouped{98231, "NOTE", 103, 1, Other, Group, 1, 0};
constexpr Registration Deleted{98241, "NOTE", 103, 1, User, 0, 1, 1};
constexpr Registration Foreign{98251, "NOTE", 103, 2, User, 0, 1, 0};
constexpr Registration TheirsLocked{98261, "NOTE", 103, 1, Other, 0, 0, 0};
constexpr Registration Spare{98271, "NOTE", 103, 1, User, 0, 1, 0};
constexpr Registration TheirAccount{98281, "ACCOUNT", 104, 1, Other, 0, 1, 0};
constexpr Registration TheirDocument{98275, "JFILE3", 101, 1, Other, 0, 1, 0};
constexpr Registration TheirTask{98285, "TASK", 35, 1, Other, 0, 1, 0};
constexpr Registration TheirOpportunity{98287, "OPPORTUNITY", 37, 1, Other, 0, 1, 0};
constexpr Registration HisAccount{98253, "ACCOUNT", 104, 1, User, 0, 1, 0};
constexpr Registration TheirFolder{98265, "JFILE3", 101, 1, Other, 0, 1, 0, 2};
constexpr Registration HisDocument{98267, "JFILE3", 101, 1, User, 0, 1, 0};
// His recurrent task and a task of his.
constexpr Registration HisRule{98223, "TASK", 35, 1, User, 0, 1, 0, 3};
constexpr Registration HisTask{98227, "TASK", 35, 1, User, 0, 1, 0, 2};
constexpr Registration Records[] = {Mine,         Theirs,        MineLocked,    Grouped,   Deleted,
                                    Foreign,      TheirsLocked,  Spare,         TheirAccount, TheirDocument,
                                    TheirTask,    TheirOpportunity, HisAccount, TheirFolder, HisDocument,
                                    HisRule,      HisTask};
// Records outside user space, registered as the database registers them (no
// owner, UMASK 0): the administrator's user record, the user's own user
// record, his group, and a code list with its name as a text.
constexpr Registration ChiefUser{98233, "AUSER", 110, 1, 0, 0, 0, 0};
constexpr Registration HisUser{98235, "AUSER", 110, 1, 0, 0, 0, 0};
constexpr Registration HisGroup{98237, "AGROUP", 111, 1, 0, 0, 0, 0};
constexpr Registration CodeList{98243, "LINDEX", 67, 1, 0, 0, 0, 0};
// The other user's user record, and two users deleted: marked so by the
// first bit of TYPE and by the second, as the program marks them.
constexpr std::int64_t Gone = 98104, GoneToo = 98105;
constexpr Registration OtherUser{98263, "AUSER", 110, 1, 0, 0, 0, 0};
constexpr Registration GoneUser{98255, "AUSER", 110, 1, 0, 0, 0, 1};
constexpr Registration GoneTooUser{98257, "AUSER", 110, 1, 0, 0, 0, 2};
constexpr Registration AdministrationRecords[] = {ChiefUser, HisUser, HisGroup, CodeList, OtherUser, GoneUser, GoneTooUser};
constexpr std::int64_t CodeListText = 98245;
// The administrator's user record's links (11002) to the user's account,
// and, one more, to another user's.
constexpr std::int64_t ChiefUserLink = 98303;
// The texts: his long text with a version, and another user's texts.
constexpr std::int64_t HisText = 98203, HisVersion = 98204;
constexpr std::int64_t TheirLongText = 98213, TheirText = 98214, TheirTranslation = 98215;

// The tables whose rows hang on a record (their rows of a case are numbered
// 98200 to 98299, as the records).
inline constexpr const char* RecordRowTables[] = {"NOTE",   "ACCOUNT",       "JFILE3",      "TASK",
                                       "OPPORTUNITY", "OPPORTUNITY_PRODUCT", "TASK_RECURRENCE", "STRING",
                                       "STRING2", "STRING_LOCAL", "STRING_LOCAL2", "TRANSLATION",
                                       "TRANSLATION_LOCAL", "TRANSFER", "COMMON", "LINDEX"};

// A number the sequence has not given yet (it gives its numbers one by one
// from 100000 on).
constexpr std::int64_t AheadNumber = 900000000000000;

// A row of the user's own records of each kind whose number the rule keeps
// alike: a row of his note, a row of a row (an occurrence of his recurrent
// task) and a link (from his note to another owner's account); `record` is
// the record it is of, `added` a query that answers 1 when one such row was
// added at a number of the sequence's.
struct RowOfHis {
    const char* table;
    const char* what;
    const char* columns;
    const char* values;
    const Registration* record;
    const char* added;
};
inline constexpr RowOfHis RowsOfHis[] = {
    {"NOTE", "a note row of his", "REG_ID, SUBJECT", "98201, 'taken'", &Mine,
     "SELECT COUNT(*) FROM NOTE WHERE REG_ID = 98201 AND ID > 99999"},
    {"TASK_RECURRENCE", "an occurrence of his recurrent task", "REG_ID, \"DATE\", TASK", "98223, '2030-01-01', 98224",
     &HisRule, "SELECT COUNT(*) FROM TASK_RECURRENCE WHERE REG_ID = 98223 AND ID > 99999"},
    {"OBJECT_RELATION2", "a link from his note", "REG_ID, LINK_REG_ID, REL_INDEX", "98201, 98281, 10301", &Mine,
     "SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REG_ID = 98201 AND ID > 99999"}};
// The insert of `row` at the number `id` (SQL text; empty: none given, the
// sequence fills it) once for every row of `from`.
std::string InsertRowOfHis(const RowOfHis& row, const std::string& id, const std::string& from = "RDB$DATABASE");
// The derived table r of the `count` numbers from `first` on (column N).
std::string Numbers(std::int64_t first, int count);
// The refusals of a row's number: a new row's that was not given to the
// writer's connection, an existing row's changed.
std::string RowNumberNotGiven(const std::string& table, std::int64_t number);
std::string RowKeepsItsNumber(const std::string& table, std::int64_t id);

// ATABLE.TYPE of the tables of the cases: bit 6 marks user space.
int TableType(int oid);
// The column a record's data row names it by.
const char* NameColumn(const std::string& table);
std::string N(std::int64_t v);
// The RID text the program gives a record of this database (number 1).
std::string Rid(std::int64_t number);
// The RID text the database (number 1) derives from the record number.
std::string Rid(std::int64_t number);
// The registration `r` as SYSDBA writes it.
std::string WriteRegistration(const Registration& r);
// A new registration 98295 as a client writes it (values as SQL texts).
std::string NewRegistration(const std::string& table, int oid, int otype, const std::string& creator,
                            const std::string& owneru, const std::string& ownerg);
// What the refused statement of a case must leave as it was: the
// registrations with their versions, every row of the records and the
// links from them, whatever their numbers, and the links of the cases.
std::string Snapshot();
// The server's refusal as the program words it (empty: the statement passed).
std::string Attempt(zq::fb::FbSession& s, const std::string& sql);
// The same through the ODBC driver, the statement in a transaction of the
// connection's isolation of its own: the program's message of the failure
// (the rule's refusal in its words), empty when it passed and committed.
std::string Attempt(CExtDatabase& db, const std::string& sql);
// The user as the program's rule sees him.
zq::facade::RightsSubject TheUser();
// The program's own answer (facade/RecordRights) for a change of a record
// with registration `r`, in its words; empty when allowed.
std::string ProgramAnswer(const Registration& r, zq::facade::RecordChange change);
// "NULL, NULL, ..." for a routine's arguments.
std::string NullArguments(int count);
// The isolations every rule is judged alike in, and their names.
inline constexpr CDatabase::Isolation Isolations[] = {CDatabase::Isolation::ReadCommitted, CDatabase::Isolation::Snapshot,
                                                      CDatabase::Isolation::TableStability};
const char* IsolationName(CDatabase::Isolation isolation);

class ServerRules : public zq::editiontest::ServerSuite
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The users, groups and memberships every case starts from.
    void People(zq::fb::FbSession& s) const;
    // Every record as the cases expect it, with its row, the texts, and the
    // two links; what the cases added is gone, rows of the records and links
    // from them at other numbers too. One statement.
    static void Reset(zq::fb::FbSession& s);
    // The numbers of the cases' rows, links and new records given to a
    // connection (and ColleaguesNumbers to the other user's), as the
    // sequence gives numbers (ZQ_GIVEN_NUMBER): Login and Connect run it.
    static constexpr const char* CaseNumbers = "EXECUTE PROCEDURE ZQTEST_CASE_NUMBERS";
    zq::fb::FbSession Login(const QString& login) const;
    // The logins of the cases (granted CaseNumbers).
    bool GivesCaseNumbers(const QString& login) const;
    // An ODBC connection of `login` (the user's by default) whose
    // transactions have the isolation given and wait `lockTimeout` seconds
    // for a locked row (0: the driver's default).
    std::unique_ptr<CExtDatabase> Connect(CDatabase::Isolation isolation, const QString& login = {},
                                          int lockTimeout = 0) const;
    // The user's attempts of plain SQL in `isolation` (Attempt): read
    // committed through libfbclient, the others through the ODBC driver;
    // empty when the connection fails.
    std::function<std::string(const std::string&)> UserAttempts(CDatabase::Isolation isolation) const;
    // The other user's `count` new notes the program's way (CDAOTabNote::Add),
    // subjects `prefix` and a number: each saved at a number from `from` on,
    // and no message shown.
    void OtherUsersNewNotes(const QString& prefix, int count, std::int64_t from) const;

    std::unique_ptr<zq::editiontest::ServerLogins> m_logins;
    // The user, the other user (98102), the administrator, and a login with
    // a user's grants that is no user of the database.
    QString m_password, m_user, m_other, m_admin, m_stranger;
    std::string m_previousAdmin;
};

} // namespace zq::rulestest
