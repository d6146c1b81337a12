// The people and records the server-rules cases start from, and the
// attempts of plain SQL (see ServerRulesFixture.h).
#include "ServerRulesFixture.h"

#include "core/AppMessageBox.h"
#include "core/db/CDBException.h"
#include "core/db/CExtDatabase.h"
#include "core/db/RecordRuleRefusal.h"
#include "core/db/TransactionScope.h"
#include "moduletables/CDAOTabNote.h"

#include "catalogue/TableIds.h"

#include <QRandomGenerator>

using zq::fb::FbError;
using zq::fb::FbSession;
using zq::fb::Target;

namespace zq::rulestest {

// 68 is 64 + 4, so bit 6 is set for the tables of notes, accounts, documents and tasks; 4 alone,
// without it, is for the oids 110, 111 and 67 of AUSER, AGROUP and LINDEX. A new case table
// outside user space must be added here, or ProgramAnswer judges it as an owned one.
int TableType(int oid)
{
    return oid == 110 || oid == 111 || oid == 67 ? 4 : 68;
}

// The column a record's data row names it by.
const char* NameColumn(const std::string& table)
{
    return table == "ACCOUNT" || table == "JFILE3" ? "NAME" : "SUBJECT";
}

std::string N(std::int64_t v) { return std::to_string(v); }

// The last nine digits of the number behind a leading 1: 98201 gives 1000098201. The text has ten
// digits for a number that is not negative, which lets Reset delete a range of these texts by
// BETWEEN.
std::string Rid(std::int64_t number)
{
    return std::to_string(1000000000 + number % 1000000000);
}

// Matching by ID writes over a registration that is already there, so a case's changes to the
// columns named here are undone without deleting the record. The creator is set to the owner, and
// DEFAULT_LANGUAGE goes back to NULL.
std::string WriteRegistration(const Registration& r)
{
    return "UPDATE OR INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, CREATOR, OWNERU, OWNERG, "
           "UMASK, \"TYPE\", DEFAULT_LANGUAGE) VALUES (" + N(r.rID) + ", '" + Rid(r.rID) + "', '" + r.table
           + "', " + N(r.owner) + ", " + N(r.otype) + ", " + N(r.oid) + ", " + N(r.owneru) + ", " + N(r.owneru) + ", " + N(r.ownerg) + ", "
           + N(r.umask) + ", " + N(r.type) + ", NULL) MATCHING (ID)";
}

// Being an INSERT from a SELECT, it adds as many rows as `from` has. With the id "r.N" and
// Numbers(98290, 3) as `from`, one statement adds rows 98290, 98291 and 98292. With an empty id,
// the ID column is left out of both lists, which is different from giving NULL for it.
std::string InsertRowOfHis(const RowOfHis& row, const std::string& id, const std::string& from)
{
    return std::string("INSERT INTO ") + row.table + " (" + (id.empty() ? "" : "ID, ") + row.columns + ") SELECT "
           + (id.empty() ? "" : id + ", ") + row.values + " FROM " + from;
}

std::string Numbers(std::int64_t first, int count)
{
    // The first SELECT gives the union its column name N. It stands outside the loop, so a count
    // below 1 still yields one row.
    std::string numbers = "(SELECT CAST(" + N(first) + " AS NUMERIC(18,0)) AS N FROM RDB$DATABASE";
    for (int n = 1; n < count; ++n)
        numbers += " UNION ALL SELECT " + N(first + n) + " FROM RDB$DATABASE";
    return numbers + ") r";
}

std::string RowNumberNotGiven(const std::string& table, std::int64_t number)
{
    return "The row number " + N(number) + " of " + table + " was not given to this connection by the database: a new "
           "row takes its number from NEXTVAL or leaves it empty.";
}

std::string RowKeepsItsNumber(const std::string& table, std::int64_t id)
{
    return "The row " + N(id) + " of " + table + " keeps its number.";
}

// A new registration 98295 as a client writes it (values as SQL texts).
std::string NewRegistration(const std::string& table, int oid, int otype, const std::string& creator,
                            const std::string& owneru, const std::string& ownerg)
{
    return "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, CREATOR, OWNERU, OWNERG, UMASK, \"TYPE\") "
           "VALUES (98295, '1000098295', '" + table + "', 1, " + N(otype) + ", " + N(oid) + ", " + creator + ", " + owneru
           + ", " + ownerg + ", 1, 0)";
}

// What the refused statement of a case must leave as it was: the
// registrations with their versions, every row of the records and the
// links from them, whatever their numbers, and the links of the cases.
std::string Snapshot()
{
    // A single NULL would turn a whole concatenated entry into NULL and LIST would pass over it,
    // hence the COALESCE around the columns. The inner ORDER BY keeps the entries in the same
    // order from one snapshot to the next, as the texts are compared whole. The LIST itself has no
    // COALESCE here: at least one registration must be in the range, as after Reset, or the whole
    // text is NULL.
    std::string parts = "(SELECT LIST(ID || ':' || COALESCE(OWNER, 0) || ':' || COALESCE(OWNERU, 0) || ':' || "
                        "COALESCE(OWNERG, 0) || ':' || COALESCE(UMASK, 0) || ':' || COALESCE(\"TYPE\", 0) || ':' || "
                        "COALESCE(DEFAULT_LANGUAGE, 0) || ':' || COALESCE(CAST(DATA_CHANGE AS VARCHAR(30)), '-') || ':' || "
                        "DATA_VERSION || ':' || "
                        "COALESCE(TRIM(DATA_CHANGE_LOGIN), '-') || ':' || COALESCE(TRIM(\"TABLE\"), '-') || ':' || "
                        "COALESCE(OID, 0) || ':' || COALESCE(OTYPE, 0) || ':' || COALESCE(CREATOR, 0), ',') FROM (SELECT * "
                        "FROM REGISTRATION WHERE ID BETWEEN 98200 AND 98299 ORDER BY ID))";
    // Rows are found by their own number or by their record's: a row added to note 98201 at a
    // number of the sequence, such as 100005, shows up through its REG_ID.
    for (const char* table : RecordRowTables)
        parts += std::string(" || '|") + table + ":' || (SELECT COALESCE(LIST(ID || ':' || COALESCE(REG_ID, 0) || ':' || "
                 "CAST(UPDATE_TIME AS VARCHAR(30)), ','), '') FROM (SELECT * FROM " + table
                 + " WHERE ID BETWEEN 98200 AND 98299 OR REG_ID BETWEEN 98200 AND 98299 ORDER BY ID))";
    parts += " || '|' || (SELECT LIST(ID || ':' || SUBJECT, ',') FROM (SELECT * FROM NOTE WHERE ID BETWEEN 98200 AND "
             "98299 ORDER BY ID)) || '|' || (SELECT COALESCE(LIST(ID || ':' || REG_ID || ':' || LINK_REG_ID || ':' || "
             "REL_INDEX, ','), '') FROM (SELECT * FROM OBJECT_RELATION2 WHERE ID BETWEEN 98300 AND 98399 OR REG_ID BETWEEN 98200 "
             "AND 98299 ORDER BY ID))";
    // LIST yields a blob; the cast makes one plain text value of it. A text of more than 16000
    // characters makes the query fail instead of being cut.
    return "SELECT CAST(" + parts + " AS VARCHAR(16000)) FROM RDB$DATABASE";
}

// The server's refusal as the program words it (empty: the statement passed).
std::string Attempt(FbSession& s, const std::string& sql)
{
    try {
        s.execute(sql);
        return {};
    } catch (const FbError& e) {
        // A record the server names by number (or a task by its row of TASK)
        // is named by its RID text, and told there or gone as committed now,
        // as the program reads it (this session reads committed).
        const auto name = [&s](const QString& number, zq::db::NumberOf of) {
            zq::db::NamedRecord record;
            // A task row is led back to its registration through TASK.REG_ID. Reset puts the row
            // of TheirTask (98285) at 98286, so the row number 98286 is named by the RID text of
            // 98285, 1000098285.
            const std::string registration = of == zq::db::NumberOf::TaskRow
                ? "REGISTRATION r JOIN TASK t ON t.REG_ID = r.ID WHERE t.ID = "
                : "REGISTRATION r WHERE r.ID = ";
            try {
                // Answers text and state in one column, such as "1000098285|1". Either of the two
                // lowest bits of TYPE marks a record as deleted: the types 1 and 2 both give 0, a
                // NULL type counts as 0 and gives 1.
                const auto rows = s.queryColumn("SELECT TRIM(r.REG_ID) || '|' || IIF(BIN_AND(COALESCE(r.\"TYPE\", 0), 3) = 0, "
                                                "1, 0) FROM " + registration + number.toStdString());
                // No row means the record is gone: the result keeps its initial values. A lookup
                // that fails ends the same way, so that it does not replace the refusal being
                // worded.
                if (!rows.empty()) {
                    const QString row = QString::fromStdString(rows.front());
                    record.text = row.section(QLatin1Char('|'), 0, 0);
                    record.there = row.endsWith(QLatin1String("|1"));
                }
            } catch (const FbError&) {
            }
            return record;
        };
        const QString refusal = zq::db::RecordRuleRefusal(QString::fromUtf8(e.what()), name);
        // An error that is not one of the rule's refusals keeps the server's text behind "error:
        // ". The result is therefore not empty, and a caller cannot take the statement for one
        // that passed.
        return refusal.isEmpty() ? std::string("error: ") + e.what() : refusal.toStdString();
    }
}

// The user as the program's rule sees him.
zq::facade::RightsSubject TheUser()
{
    // Must agree with what People writes: database 1, the user's number and membership in Group
    // alone. If the two differ, the program's answer and the server's are about different users.
    zq::facade::RightsSubject who;
    who.thisDatabase = 1;
    who.user = User;
    who.inGroup = [](std::int64_t group) { return group == Group; };
    return who;
}

// The program's own answer (facade/RecordRights) for a change of a record
// with registration `r`, in its words; empty when allowed.
std::string ProgramAnswer(const Registration& r, zq::facade::RecordChange change)
{
    s_Registration reg;
    reg.ID = r.rID;
    reg.OWNER = r.owner;
    reg.OWNERU = r.owneru;
    reg.OWNERG = r.ownerg;
    reg.UMASK = r.umask;
    reg.TYPE = r.type;
    reg.OID = r.oid;
    // The registration's oid decides the table type: ChiefUser with oid 110 is judged with type 4,
    // Mine with oid 103 with type 68.
    const auto right = zq::facade::CheckRecordChange(change, reg, zq::facade::IsOwnedTable(TableType(r.oid)), TheUser());
    return right == zq::facade::RecordRight::Allowed ? std::string() : zq::facade::RefusalText(right).toStdString();
}

// "NULL, NULL, ..." for a routine's arguments.
std::string NullArguments(int count)
{
    std::string args;
    // The separator goes before each argument but the first: 3 gives "NULL, NULL, NULL", and 0
    // gives an empty text.
    for (int i = 0; i < count; ++i)
        args += i ? ", NULL" : "NULL";
    return args;
}

std::string Attempt(CExtDatabase& db, const std::string& sql)
{
    try {
        zq::MessageAnswerer quiet;  // the layer reports what it logs
        // Commit stands inside the try, so a CDBException thrown while committing is returned just
        // like one from the statement. The scope has ended before the handler runs, so the
        // transaction is over when the caller gets the message.
        zq::db::TransactionScope transaction(db);
        db.ExecuteSQL(QString::fromStdString(sql));
        transaction.Commit();
        return {};
    } catch (const CDBException& e) {
        return e.GetMessage().toStdString();
    }
}

const char* IsolationName(CDatabase::Isolation isolation)
{
    switch (isolation) {
    case CDatabase::Isolation::Snapshot:
        return "snapshot";
    case CDatabase::Isolation::TableStability:
        return "table stability";
    // ReadCommitted comes here.
    default:
        return "read committed";
    }
}

// Makes the logins first, since the option, the procedure, its grants and the user rows all name
// them. The records are not written here but by Reset.
void ServerRules::SetUp()
{
    // Must stand before the first use of s_scratch, which is null when no server is available.
    ZQ_REQUIRE_SERVER();
    m_logins = std::make_unique<zq::editiontest::ServerLogins>(*s_scratch);
    // One password for all four logins: Login and Connect take just a name and rely on this.
    m_password = QStringLiteral("pw%1").arg(QRandomGenerator::global()->bounded(1000, 9999));
    m_user = m_logins->MakeLogin(QStringLiteral("ZQU"), m_password);
    m_other = m_logins->MakeLogin(QStringLiteral("ZQO"), m_password);
    m_admin = m_logins->MakeLogin(QStringLiteral("ZQA"), m_password);
    m_stranger = m_logins->MakeLogin(QStringLiteral("ZQS"), m_password);  // granted, but no user here
    auto s = s_scratch->attach();
    // The administrator of the database is a login the program made.
    m_previousAdmin = s.queryValue("SELECT \"VALUE\" FROM AOPTION WHERE NAME = 'DBADMIN'");
    // Done after the old value has been read, because TearDown writes that one back.
    s.execute("UPDATE AOPTION SET \"VALUE\" = '" + m_admin.toStdString() + "' WHERE NAME = 'DBADMIN'");
    // The cases' records have fixed numbers, given out by the sequence; the
    // numbers of their rows, links and new records (98200 to 98399) a user
    // only takes as given to his own connection, which every connection of
    // the cases is (CaseNumbers), as the sequence would give them; the other
    // user's connections are given ColleaguesNumbers too.
    s.execute("EXECUTE BLOCK AS DECLARE X BIGINT; BEGIN IF (GEN_ID(\"GLOBAL\", 0) < 99999) THEN "
              "X = GEN_ID(\"GLOBAL\", 99999 - GEN_ID(\"GLOBAL\", 0)); END");
    // The suite's tests share the database while the login names are new for each test, so the
    // procedure is altered each time to name the present other user. UPPER is needed because the
    // server keeps an ordinary login name in capitals, and CURRENT_USER returns it so.
    s.execute("CREATE OR ALTER PROCEDURE ZQTEST_CASE_NUMBERS AS BEGIN "
              "INSERT INTO ZQ_GIVEN_NUMBER (FIRST_NUMBER, LAST_NUMBER) VALUES (98200, 98399); "
              "IF (CURRENT_USER = UPPER('" + m_other.toStdString() + "')) THEN "
              "INSERT INTO ZQ_GIVEN_NUMBER (FIRST_NUMBER, LAST_NUMBER) VALUES (" + N(ColleaguesNumbers) + ", "
              + N(ColleaguesNumbers + 9) + "); END");
    // The right to insert belongs to the procedure; the logins get only EXECUTE on it and need no
    // grant of their own on the table for this.
    s.execute("GRANT INSERT ON ZQ_GIVEN_NUMBER TO PROCEDURE ZQTEST_CASE_NUMBERS");
    for (const QString& login : {m_user, m_other, m_admin, m_stranger})
        s.execute("GRANT EXECUTE ON PROCEDURE ZQTEST_CASE_NUMBERS TO " + login.toStdString());
    People(s);
}

// Works on a database that an earlier test has already filled: rows are matched by their fixed ID,
// so user 98101 stays and only takes the new login's name. The REG_IDs set here name registrations
// that Reset writes.
void ServerRules::People(FbSession& s) const
{
    s.execute("UPDATE OR INSERT INTO AUSER (ID, NAME, \"TYPE\", ABASE, UMASK) VALUES (" + N(User) + ", '"
              + m_user.toStdString() + "', 0, 1, 1) MATCHING (ID)");
    s.execute("UPDATE OR INSERT INTO AUSER (ID, NAME, \"TYPE\", ABASE, UMASK) VALUES (" + N(Other)
              + ", '" + m_other.toStdString() + "', 0, 1, 1) MATCHING (ID)");
    s.execute("UPDATE OR INSERT INTO AGROUP (ID, NAME) VALUES (" + N(Group) + ", 'ZQG') MATCHING (ID)");
    s.execute("UPDATE OR INSERT INTO AGROUP (ID, NAME) VALUES (" + N(OtherGroup) + ", 'ZQG2') MATCHING (ID)");
    // The only membership written. OtherGroup gets none for this user, in line with TheUser, whose
    // inGroup accepts Group alone.
    s.execute("UPDATE OR INSERT INTO AUSER_GROUP (ID, AGROUP, AUSER) VALUES (98160, " + N(Group) + ", " + N(User)
              + ") MATCHING (ID)");
    // The records outside user space: the users' and the group's rows name
    // their registrations; the administrator has a user record too.
    s.execute("UPDATE OR INSERT INTO AUSER (ID, REG_ID, NAME, \"TYPE\", ABASE, UMASK) VALUES (98103, " + N(ChiefUser.rID)
              + ", '" + m_admin.toStdString() + "', 0, 1, 1) MATCHING (ID)");
    // A separate update, since the statement that wrote the user's row above does not name REG_ID.
    s.execute("UPDATE AUSER SET REG_ID = " + N(HisUser.rID) + " WHERE ID = " + N(User));
    s.execute("UPDATE AUSER SET REG_ID = " + N(OtherUser.rID) + " WHERE ID = " + N(Other));
    s.execute("UPDATE AGROUP SET REG_ID = " + N(HisGroup.rID) + " WHERE ID = " + N(Group));
    // Two users deleted (their registrations are marked so by Reset).
    s.execute("UPDATE OR INSERT INTO AUSER (ID, REG_ID, NAME, \"TYPE\", ABASE, UMASK) VALUES (" + N(Gone) + ", "
              + N(GoneUser.rID) + ", 'ZQGONE1', 0, 1, 1) MATCHING (ID)");
    s.execute("UPDATE OR INSERT INTO AUSER (ID, REG_ID, NAME, \"TYPE\", ABASE, UMASK) VALUES (" + N(GoneToo) + ", "
              + N(GoneTooUser.rID) + ", 'ZQGONE2', 0, 1, 1) MATCHING (ID)");
    // His default group for new accounts is one he is not in (any more);
    // the one for new notes is a group that no longer exists.
    s.execute("UPDATE OR INSERT INTO AUSER_OBJECT (ID, AUSER, OID, DEFAULT_GROUP) VALUES (98170, " + N(User) + ", 104, "
              + N(OtherGroup) + ") MATCHING (ID)");
    s.execute("UPDATE OR INSERT INTO AUSER_OBJECT (ID, AUSER, OID, DEFAULT_GROUP) VALUES (98171, " + N(User) + ", 103, "
              + N(NoGroup) + ") MATCHING (ID)");
}

bool ServerRules::GivesCaseNumbers(const QString& login) const
{
    // Keep this list equal to the logins granted EXECUTE in SetUp: one missing here would connect
    // without the case numbers, and one without the grant would fail when Login or Connect runs
    // the procedure.
    return login == m_user || login == m_other || login == m_admin || login == m_stranger;
}

void ServerRules::TearDown()
{
    // Also runs when SetUp ended early. The value is empty then, and s_scratch, which may be null,
    // is not touched.
    if (!m_previousAdmin.empty())
        s_scratch->attach().execute("UPDATE AOPTION SET \"VALUE\" = '" + m_previousAdmin + "' WHERE NAME = 'DBADMIN'");
    // After the option is restored, so that DBADMIN does not name a login that has already been
    // dropped.
    m_logins.reset();
}

// Builds one EXECUTE BLOCK, so a step that fails undoes the whole of it and no half-written state
// is left. It clears first and writes afterwards: data rows, texts and links are deleted and
// inserted again, while the records' registrations are written over in place.
void ServerRules::Reset(FbSession& s)
{
    // The numbers the cases used are free again for the next case, and
    // taken by the records it starts from.
    std::string sql = "EXECUTE BLOCK AS BEGIN DELETE FROM OBJECT_RELATION2 WHERE ID BETWEEN 98300 AND 98399"
                      " OR REG_ID BETWEEN 98200 AND 98299;"
                      " DELETE FROM ZQ_RECORD_NUMBER WHERE ID BETWEEN 98200 AND 98299;"
                      " DELETE FROM ZQ_RECORD_RID WHERE ID BETWEEN 98200 AND 98299"
                      " OR REG_ID BETWEEN '1000098200' AND '1000098299';";
    // The second condition catches rows that a case added to one of the records at a number
    // outside the range. The deletion must come before the inserts below, which use the same fixed
    // numbers each time.
    for (const char* table : RecordRowTables)
        sql += std::string(" DELETE FROM ") + table + " WHERE ID BETWEEN 98200 AND 98299 OR REG_ID BETWEEN 98200 AND 98299;";
    // Only the numbers for new registrations go, such as the 98295 of NewRegistration, and those
    // at or below 0. The registrations of the fixed records lie below 98290 and are written over
    // by the loops that follow.
    sql += " DELETE FROM REGISTRATION WHERE ID BETWEEN 98290 AND 98299 OR ID <= 0;"
           " DELETE FROM ZQ_RECORD_NUMBER WHERE ID <= 0; DELETE FROM ZQ_RECORD_RID WHERE ID <= 0;";
    // Each record gets a data row at its number plus one, named after the record: Mine (98201)
    // gets the note 98202 with the subject 'n98201', and HisRule (98223) the task 98224, which
    // RowsOfHis refers to.
    for (const Registration& r : Records)
        sql += " " + WriteRegistration(r) + "; INSERT INTO " + r.table + " (ID, REG_ID, " + NameColumn(r.table)
               + ") VALUES (" + N(r.rID + 1) + ", " + N(r.rID) + ", 'n" + N(r.rID) + "');";
    // Registrations only: the rows of users and groups come from People, and the code list's row
    // is inserted next.
    for (const Registration& r : AdministrationRecords)
        sql += " " + WriteRegistration(r) + ";";
    sql += " INSERT INTO LINDEX (ID, REG_ID, LINDEX, NAME, CODING) VALUES (" + N(CodeList.rID + 1) + ", "
           + N(CodeList.rID) + ", 98, 'Sizes', 1);"
           " INSERT INTO STRING (ID, REG_ID, NAME) VALUES (" + N(CodeListText) + ", " + N(CodeList.rID) + ", 'Sizes');";
    // The long text 98203 is inserted before its version 98204, which names it in STRING.
    sql += " INSERT INTO STRING2 (ID, REG_ID, NAME) VALUES (" + N(HisText) + ", " + N(Mine.rID) + ", 'his text');"
           " INSERT INTO STRING_LOCAL2 (ID, STRING, REG_ID, \"LANGUAGE\", NAME) VALUES (" + N(HisVersion) + ", "
           + N(HisText) + ", " + N(Mine.rID) + ", 1022, 'his version');"
           " INSERT INTO STRING2 (ID, REG_ID, NAME) VALUES (" + N(TheirLongText) + ", " + N(Theirs.rID)
           + ", 'their text');"
           " INSERT INTO STRING (ID, REG_ID, NAME) VALUES (" + N(TheirText) + ", " + N(Theirs.rID) + ", 'their name');"
           " INSERT INTO TRANSLATION (ID, REG_ID, NAME) VALUES (" + N(TheirTranslation) + ", " + N(Theirs.rID)
           + ", 'their entry');";
    // A note row whose registration is gone.
    sql += " INSERT INTO NOTE (ID, REG_ID, SUBJECT) VALUES (98292, 98291, 'orphan');";
    // From the other user's note to his own account.
    sql += " INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98301, " + N(Theirs.rID) + ", "
           + N(TheirAccount.rID) + ", 10301);";
    // From the same note to the user's note, so that a link between records of two owners is there
    // as well.
    sql += " INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98302, " + N(Theirs.rID) + ", "
           + N(Mine.rID) + ", 10301);";
    // The administrator's user record is linked to the user's account at 98303 and, by the next
    // statement, to the other user's at 98304. Both numbers lie in the range that the next Reset
    // deletes.
    sql += " INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (" + N(ChiefUserLink) + ", "
           + N(ChiefUser.rID) + ", " + N(HisAccount.rID) + ", 11002);";
    sql += " INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (" + N(ChiefUserLink + 1) + ", "
           + N(ChiefUser.rID) + ", " + N(TheirAccount.rID) + ", 11002);";
    // Comes last, as it reads the registrations just written. NOT EXISTS passes over numbers and
    // texts already entered, so none is entered twice. The number 98291, which the orphan note
    // names, is not entered here because it has no registration.
    sql += " INSERT INTO ZQ_RECORD_NUMBER (ID) SELECT ID FROM REGISTRATION r WHERE ID BETWEEN 98200 AND 98299"
           " AND NOT EXISTS (SELECT 1 FROM ZQ_RECORD_NUMBER n WHERE n.ID = r.ID);"
           " INSERT INTO ZQ_RECORD_RID (REG_ID, ID) SELECT REG_ID, ID FROM REGISTRATION r WHERE ID BETWEEN 98200 AND 98299"
           " AND NOT EXISTS (SELECT 1 FROM ZQ_RECORD_RID n WHERE n.REG_ID = r.REG_ID); END";
    s.execute(sql);
}

FbSession ServerRules::Login(const QString& login) const
{
    FbSession session = FbSession::attach(Target{s_scratch->connectName(), login.toStdString(), m_password.toStdString()});
    // The numbers are given to a connection, not to a login, so each new session has to run the
    // procedure itself.
    if (GivesCaseNumbers(login))
        session.execute(CaseNumbers);
    return session;
}

std::unique_ptr<CExtDatabase> ServerRules::Connect(CDatabase::Isolation isolation, const QString& login,
                                                   int lockTimeout) const
{
    auto db = std::make_unique<CExtDatabase>(CExtDatabase::Firebird);
    const QString name = login.isEmpty() ? m_user : login;
    const QString connect = zq::editiontest::ConnectString(*s_scratch, name, m_password)
                            + zq::editiontest::LockTimeout(lockTimeout);
    // The isolation is set before the first statement runs. Failing to open, to set it or to get
    // the case numbers gives null, so a caller never holds a connection that is only half
    // prepared.
    if (!db->OpenEx(connect) || !db->SetIsolation(isolation))
        return nullptr;
    if (GivesCaseNumbers(name) && !db->ExecuteSQL(QString::fromLatin1(CaseNumbers)))
        return nullptr;
    return db;
}

std::function<std::string(const std::string&)> ServerRules::UserAttempts(CDatabase::Isolation isolation) const
{
    if (isolation == CDatabase::Isolation::ReadCommitted) {
        // std::function needs a callable that can be copied, so the session is held by a shared
        // pointer; it lives as long as a copy of the returned function does.
        auto session = std::make_shared<FbSession>(Login(m_user));
        return [session](const std::string& sql) { return Attempt(*session, sql); };
    }
    std::shared_ptr<CExtDatabase> db = Connect(isolation);
    // The caller must test the function before using it: calling an empty one throws
    // std::bad_function_call.
    if (!db)
        return {};
    return [db](const std::string& sql) { return Attempt(*db, sql); };
}

// Connects through ServerLogins, which does not run CaseNumbers, so these notes are saved without
// the cases' fixed numbers being given to the connection. A failed ASSERT leaves only this
// function: a caller that depends on the notes has to check for a fatal failure itself.
void ServerRules::OtherUsersNewNotes(const QString& prefix, int count, std::int64_t from) const
{
    // Declared before the connection is made, so that a message shown while connecting is counted
    // at the end too.
    zq::MessageAnswerer quiet;  // a refused note would be reported
    auto other = m_logins->Connect(m_other, m_password);
    ASSERT_TRUE(other);
    auto* notes = other->m_tableList.Get<CDAOTabNote>(daoNOTE);
    for (int i = 0; i < count; ++i) {
        s_Note note;
        note.SUBJECT = prefix + QString::number(i);
        // Add returns 0 on success and leaves the new record's number in the note, which the next
        // line checks.
        ASSERT_EQ(notes->Add(other->m_database, &note, 0, 1), 0) << i;
        EXPECT_GE(note.REG_ID, from);
    }
    EXPECT_EQ(quiet.Count(), 0) << quiet.LastText().toStdString();
}

} // namespace zq::rulestest
