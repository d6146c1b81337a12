// Two users on the server write one note, one account and one task through
// the writers that write a whole row back (two connections, each through
// its own facade): whatever the second one did meanwhile (the same field,
// another field, the record deleted, locked, or linked), the first one's
// write of the row it read before either keeps both changes or is refused
// with who changed the record and when; a change is never lost unseen.
// Two users writing other rows of one record at the same time both commit.
#include "ServerLogins.h"

#include "core/AppMessageBox.h"
#include "core/db/CDBException.h"
#include "facade/CDBObject.h"
#include "moduletables/CDAOTabAccount.h"
#include "moduletables/CDAOTabNote.h"
#include "moduletables/CDAOTabTask.h"
#include "tests/support/ModuleTestHost.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <functional>
#include <memory>
#include <string>
#include <thread>

using zq::fb::FbSession;

namespace {

constexpr std::int64_t Anna = 96101, Ben = 96102, Team = 96150;
constexpr std::int64_t Record = 96201;  // its row is Record + 1
constexpr std::int64_t Other = 96211;   // a note Ben links to the record

std::string N(std::int64_t v) { return std::to_string(v); }

// One kind of record: its table, how a user changes "the field" and "the
// other field" of a row copy, and how that reads back.
struct Kind {
    const char* table;
    int oid;
    const char* field;
    const char* otherField;
    // Sets `column` of the copy to `value` and writes it through the writer: 0 or -1.
    std::function<int(CDynDatabase&, const char* column, const QString& value)> write;
};

template <class Tab, class Row>
int WriteCopy(CDynDatabase& f, int tableID, const Row& read, const char* column, const QString& value,
              void (*set)(Row&, const char*, const QString&), int kind)
{
    Row copy = read;
    set(copy, column, value);
    return f.m_tableList.Get<Tab>(tableID)->Add(f.m_database, &copy, 0, kind);
}

class SaveConflict : public zq::editiontest::ServerSuite
{
protected:
    void SetUp() override
    {
        ZQ_REQUIRE_SERVER();
        m_logins = std::make_unique<zq::editiontest::ServerLogins>(*s_scratch);
        m_password = QStringLiteral("pw%1").arg(QRandomGenerator::global()->bounded(1000, 9999));
        m_anna = m_logins->MakeLogin(QStringLiteral("ZQANNA"), m_password);
        m_ben = m_logins->MakeLogin(QStringLiteral("ZQBEN"), m_password);
        auto s = s_scratch->attach();
        for (const auto& [id, login] : {std::pair{Anna, m_anna}, std::pair{Ben, m_ben}}) {
            s.execute("UPDATE OR INSERT INTO AUSER (ID, NAME, \"TYPE\", ABASE, UMASK) VALUES (" + N(id) + ", '"
                      + login.toStdString() + "', 0, 1, 1) MATCHING (ID)");
            s.execute("UPDATE OR INSERT INTO AUSER_GROUP (ID, AGROUP, AUSER) VALUES (" + N(id + 100) + ", " + N(Team)
                      + ", " + N(id) + ") MATCHING (ID)");
        }
        s.execute("UPDATE OR INSERT INTO AGROUP (ID, NAME) VALUES (" + N(Team) + ", 'ZQTEAM') MATCHING (ID)");
    }

    void TearDown() override { m_logins.reset(); }

    // The record afresh: Anna's, her team's, unlocked; and the note Ben links.
    void Seed(const Kind& k)
    {
        auto s = s_scratch->attach();
        s.execute("DELETE FROM OBJECT_RELATION2 WHERE REG_ID IN (" + N(Record) + ", " + N(Other) + ")");
        for (const char* t : {"NOTE", "ACCOUNT", "TASK"})
            s.execute(std::string("DELETE FROM ") + t + " WHERE ID = " + N(Record + 1));
        for (const auto& [rID, table, oid] : {std::tuple{Record, k.table, k.oid}, std::tuple{Other, "NOTE", 103}})
            s.execute("UPDATE OR INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, CREATOR, OWNERU, "
                      "OWNERG, UMASK, \"TYPE\") VALUES (" + N(rID) + ", '" + N(1000000000 + rID) + "', '" + table
                      + "', 1, 1, " + N(oid) + ", " + N(Anna) + ", " + N(Anna) + ", " + N(Team) + ", 1, 0) MATCHING (ID)");
        s.execute(std::string("INSERT INTO ") + k.table + " (ID, REG_ID, " + k.field + ", " + k.otherField
                  + ") VALUES (" + N(Record + 1) + ", " + N(Record) + ", 'first', 'first')");
    }

    std::string Column(const Kind& k, const char* column)
    {
        const auto values = s_scratch->attach().queryColumn(std::string("SELECT ") + column + " FROM " + k.table
                                                            + " WHERE ID = " + N(Record + 1));
        return values.empty() ? "(gone)" : values.front();
    }

    std::unique_ptr<zq::editiontest::ServerLogins> m_logins;
    QString m_password, m_anna, m_ben;
};

void SetNote(s_Note& row, const char* column, const QString& value)
{
    (std::string(column) == "SUBJECT" ? row.SUBJECT : row.REMIND_TEXT) = value;
}
void SetAccount(s_Account& row, const char* column, const QString& value)
{
    (std::string(column) == "NAME" ? row.NAME : row.PRENAME) = value;
}
void SetTask(s_Task& row, const char* column, const QString& value)
{
    (std::string(column) == "SUBJECT" ? row.SUBJECT : row.TEXT) = value;
}

TEST_F(SaveConflict, TheFirstUsersWriteKeepsBothChangesOrIsRefusedWithWhoAndWhen)
{
    enum class Change { SameField, OtherField, Delete, Lock, Link };
    struct Case {
        const char* what;
        Change change;
        bool annaWrites;  // both changes kept; otherwise Anna is refused
        const char* refusal;
    };
    const Case cases[] = {
        {"the same field", Change::SameField, false, "The record was changed by "},
        {"another field", Change::OtherField, false, "The record was changed by "},
        {"the record deleted", Change::Delete, false, ""},
        {"the record locked", Change::Lock, false, "The record is locked."},
        {"a link added to the record", Change::Link, true, ""},
    };

    auto anna = m_logins->Connect(m_anna, m_password);
    auto ben = m_logins->Connect(m_ben, m_password);
    ASSERT_TRUE(anna && ben);
    zq::MessageAnswerer told {IDOK};

    // Each user's copy of the row as his client read it; then his change of it.
    s_Note noteRead;
    s_Account accountRead;
    s_Task taskRead;
    const auto read = [&](CDynDatabase& f, const Kind& k) {
        UpdateCacheNow(f);
        if (k.oid == 103)
            return f.m_tableList.Get<CDAOTabNote>(103)->GetElement(f.m_database, Record + 1, noteRead);
        if (k.oid == 104)
            return f.m_tableList.Get<CDAOTabAccount>(104)->GetElement(f.m_database, Record + 1, accountRead);
        return f.m_tableList.Get<CDAOTabTask>(35)->GetElement(f.m_database, Record + 1, taskRead);
    };
    const Kind kinds[] = {
        {"NOTE", 103, "SUBJECT", "REMIND_TEXT",
         [&](CDynDatabase& f, const char* c, const QString& v) { return WriteCopy<CDAOTabNote>(f, 103, noteRead, c, v, SetNote, 1); }},
        {"ACCOUNT", 104, "NAME", "PRENAME",
         [&](CDynDatabase& f, const char* c, const QString& v) {
             return WriteCopy<CDAOTabAccount>(f, 104, accountRead, c, v, SetAccount, 2);
         }},
        {"TASK", 35, "SUBJECT", "TEXT",
         [&](CDynDatabase& f, const char* c, const QString& v) { return WriteCopy<CDAOTabTask>(f, 35, taskRead, c, v, SetTask, 1); }},
    };

    for (const Kind& k : kinds)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(k.table) + ": " + c.what);
            Seed(k);
            // Anna opens the record; Ben changes it.
            ASSERT_TRUE(read(*anna, k));
            const auto annasCopy = std::make_tuple(noteRead, accountRead, taskRead);
            ASSERT_TRUE(read(*ben, k));
            switch (c.change) {
            case Change::SameField:
                ASSERT_EQ(k.write(*ben, k.field, QStringLiteral("Ben's")), 0) << told.LastText().toStdString();
                break;
            case Change::OtherField:
                ASSERT_EQ(k.write(*ben, k.otherField, QStringLiteral("Ben's")), 0) << told.LastText().toStdString();
                break;
            case Change::Delete:
                ASSERT_EQ(CDBObject(ben.get()).DeleteObject(Record, false, false), 0);
                break;
            case Change::Lock:
                ASSERT_TRUE(ben->m_database.ExecuteSQL(QStringLiteral("UPDATE REGISTRATION SET UMASK = 0 WHERE ID = %1").arg(Record)));
                break;
            case Change::Link:
                ASSERT_TRUE(ben->m_database.ExecuteSQL(
                    QStringLiteral("INSERT INTO OBJECT_RELATION2 (REG_ID, LINK_REG_ID, REL_INDEX) VALUES (%1, %2, 10301)")
                        .arg(Other)
                        .arg(Record)));
                break;
            }
            // Anna saves the copy she read, her field changed.
            std::tie(noteRead, accountRead, taskRead) = annasCopy;
            told.Clear();
            const int written = k.write(*anna, k.field, QStringLiteral("Anna's"));

            if (c.annaWrites) {
                EXPECT_EQ(written, 0) << told.LastText().toStdString();
                EXPECT_EQ(Column(k, k.field), "Anna's");
            } else {
                EXPECT_EQ(written, -1);
                EXPECT_NE(told.LastText().toStdString().find(c.refusal), std::string::npos) << told.LastText().toStdString();
            }
            // What Ben did stands.
            switch (c.change) {
            case Change::SameField:
                EXPECT_EQ(Column(k, k.field), "Ben's");
                EXPECT_NE(told.LastText().indexOf(m_ben), -1) << "who changed it";
                break;
            case Change::OtherField:
                EXPECT_NE(Column(k, k.otherField), "first");  // an encoded text column for some kinds
                EXPECT_EQ(Column(k, k.field), "first");
                break;
            case Change::Delete:
                EXPECT_EQ(Column(k, k.field), "(gone)") << "a deleted record is not written back";
                break;
            case Change::Lock:
                EXPECT_EQ(s_scratch->attach().queryValue("SELECT UMASK FROM REGISTRATION WHERE ID = " + N(Record)), "0");
                EXPECT_EQ(Column(k, k.field), "first");
                break;
            case Change::Link:
                EXPECT_EQ(s_scratch->attach().queryValue("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REG_ID = " + N(Other)
                                                         + " AND LINK_REG_ID = " + N(Record)),
                          "1");
                break;
            }
        }
}

// The record's registration is stamped by every write of its rows, so two
// transactions writing it meet there: Ben's write waits for Anna's open
// transaction and, once she commits, is written too instead of failing.
TEST_F(SaveConflict, TwoUsersWritingOtherRowsOfOneRecordAtOnceBothCommit)
{
    const Kind note {"NOTE", 103, "SUBJECT", "REMIND_TEXT", {}};
    Seed(note);
    auto anna = m_logins->Connect(m_anna, m_password);
    auto ben = m_logins->Connect(m_ben, m_password);
    ASSERT_TRUE(anna && ben);
    zq::MessageAnswerer told {IDOK};
    const std::int64_t benConnection = ben->m_database.SQL(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"), true);
    auto watch = s_scratch->attach();
    const std::string before = watch.queryValue("SELECT CAST(DATA_CHANGE AS VARCHAR(30)) FROM REGISTRATION WHERE ID = " + N(Record));

    ASSERT_TRUE(anna->m_database.BeginTrans());
    ASSERT_TRUE(anna->m_database.ExecuteSQL(QStringLiteral("UPDATE NOTE SET SUBJECT = 'Anna''s' WHERE ID = %1").arg(Record + 1), true));
    QString benFailed = QStringLiteral("(not run)");
    std::thread benWrites([&] {
        try {
            ben->m_database.ExecuteSQL(
                QStringLiteral("INSERT INTO OBJECT_RELATION2 (REG_ID, LINK_REG_ID, REL_INDEX) VALUES (%1, %2, 10301)").arg(Record).arg(Other));
            benFailed.clear();
        } catch (const CDBException& e) {
            benFailed = e.m_strError;
        }
    });
    // Ben's statement runs (waiting for Anna's transaction) before she commits.
    const bool waiting = zq::test::WaitFor([&] {
        return watch.queryValue("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND MON$ATTACHMENT_ID = "
                                + N(benConnection))
            == "1";
    }, 10000);
    const bool committed = anna->m_database.CommitTrans();
    benWrites.join();
    EXPECT_TRUE(waiting);
    EXPECT_TRUE(committed);
    EXPECT_EQ(benFailed.toStdString(), "");
    EXPECT_EQ(Column(note, "SUBJECT"), "Anna's");
    EXPECT_EQ(watch.queryValue("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REG_ID = " + N(Record)), "1");
    EXPECT_GT(watch.queryValue("SELECT CAST(DATA_CHANGE AS VARCHAR(30)) FROM REGISTRATION WHERE ID = " + N(Record)), before);
    EXPECT_EQ(watch.queryValue("SELECT TRIM(DATA_CHANGE_LOGIN) FROM REGISTRATION WHERE ID = " + N(Record)), m_ben.toStdString())
        << "Ben's write came last";
}

} // namespace
