// Two users on the server write one note, one account and one task through
// the writers that write a whole row back (two connections, each through
// its own facade): whatever the second one did meanwhile (the same field,
// another field, the record deleted, locked, or linked), the first one's
// write of the row it read before either keeps both changes or is refused
// with who changed the record and when; a change is never lost unseen.
// Two users writing other rows of one record at the same time both commit.
// A note form holding its own change of the note's permissions, which it
// saves by writing back the whole registration row, while another user
// changes the registration alone (permissions, owner, group, language,
// lock): the save asks as for changed data (reload, overwrite, back to
// editing, the default that Enter gives), is refused and logged when nobody
// can be asked, and never undoes the other change unseen, also when the
// other user commits his change while the save waits for his transaction. A save held up by
// another connection's open transaction (holding the note's registration or
// its NOTE row) says so, naming the note, after one lock timeout, and keeps
// the edit; a deletion held up by his link to the note says so too and
// deletes nothing. A company he deletes leaves the relation fields of her
// open note window, and a relation note she is typing in the company's own
// window stays, saying the company no longer exists. Her relation fields
// keep the company while his transaction reserves its tables and when her
// connection ends; her save then says why, once. With the watchdog and its
// notices running, her Refresh after a held-up save leaves her form
// expecting what it shows: her next save asks only about his later change,
// once its work ends.
#include "ServerLogins.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "core/db/CDBException.h"
#include "core/db/HeldUpWrite.h"
#include "core/db/TransactionScope.h"
#include "facade/CDBObject.h"
#include "host/recordops/RecordDeletion.h"
#include "host/views/CRecordNotifier.h"
#include "moduletables/CDAOTabAccount.h"
#include "moduletables/CDAOTabNote.h"
#include "moduletables/CDAOTabTask.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "tests/support/GridCells.h"
#include "tests/support/ModuleTestHost.h"
#include "tests/support/RecordWindows.h"
#include "tests/support/RunningStatement.h"
#include "tests/support/TableReservation.h"
#include "tests/support/WaitFor.h"
#include "ui/CExtCombo.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/CRecordLinkCtrl.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/frames/CRelListCtrl.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/RecordChange.h"
#include "ui/grid/CExtGrid.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QRandomGenerator>
#include <QTest>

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
        {"the record deleted", Change::Delete, false, "No current record."},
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
// transaction and, once she commits (as soon as his wait is seen), is
// written too instead of failing.
TEST_F(SaveConflict, TwoUsersWritingOtherRowsOfOneRecordAtOnceBothCommit)
{
    const Kind note {"NOTE", 103, "SUBJECT", "REMIND_TEXT", {}};
    Seed(note);
    auto anna = m_logins->Connect(m_anna, m_password);
    auto ben = m_logins->Connect(m_ben, m_password, zq::editiontest::OutlastingLockTimeout);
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
    // Ben's statement waits for Anna's transaction before she commits.
    const bool waiting = zq::test::WaitFor([&] { return zq::test::WaitsForALock(watch, benConnection); }, 20000);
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


// ---- a form's registration against another user's -------------------------

constexpr std::int64_t Sales = 96160, Team2 = 96161;
constexpr int GroupList = 1760;  // the group list of "Set permissions"
constexpr int IdSubject = 11036;  // the note form's subject

// The program on the server (the notes module, the host's record operations
// and dialogs) as the first user, and a second user's own connection.
class FormSaveConflict : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZQ_REQUIRE_SERVER();
        zq::test::ModuleHostOptions options;
        options.modules = modules;
        options.database = zq::test::ModuleHostOptions::Database::Server;
        options.watchdog = withWatchdog;
        options.seed = [](FbSession& s) {
            for (const auto& [id, name] : {std::pair{Team, "ZQTEAM"}, std::pair{Sales, "ZQSALES"}, std::pair{Team2, "ZQTEAM2"}})
                s.execute("INSERT INTO AGROUP (ID, NAME) VALUES (" + N(id) + ", '" + name + "')");
        };
        host = std::make_unique<zq::test::ModuleTestHost>(options);
        ASSERT_TRUE(host->Start()) << host->Error().toStdString();
        CDynDatabase& f = host->Facade();
        anna = f.m_currentUserID;
        ASSERT_GT(anna, 0);
        logins = std::make_unique<zq::editiontest::ServerLogins>(host->Scratch());
        password = QStringLiteral("pw%1").arg(QRandomGenerator::global()->bounded(1000, 9999));
        benLogin = logins->MakeLogin(QStringLiteral("ZQBEN"), password);
        host->Execute("INSERT INTO AUSER (ID, NAME, \"TYPE\", ABASE, UMASK) SELECT " + N(Ben) + ", '"
                      + benLogin.toStdString() + "', 0, ABASE, 1 FROM AUSER WHERE ID = " + N(anna));
        int membership = 96170;
        for (const auto& [user, group] : {std::pair{anna, Team}, std::pair{anna, Sales}, std::pair{anna, Team2},
                                          std::pair{Ben, Team}, std::pair{Ben, Team2}})
            host->Execute("INSERT INTO AUSER_GROUP (ID, AGROUP, AUSER) VALUES (" + N(++membership) + ", " + N(group) + ", "
                          + N(user) + ")");
        UpdateCacheNow(f);
        ben = logins->Connect(benLogin, password);
        ASSERT_TRUE(ben);
    }

    void TearDown() override
    {
        if (form)
            form->SetModified(0, true, true);
        ben.reset();
        logins.reset();
        host.reset();
    }

    // A new note of the first user, in his team, unlocked; its rID.
    std::int64_t NewNote()
    {
        CDynDatabase& f = host->Facade();
        const std::int64_t rID = f.m_tabRegistration.GenerateRegID(f.m_database, 103, 1, 1021);
        host->Execute("INSERT INTO NOTE (REG_ID, SUBJECT, \"DATE\") VALUES (" + N(rID) + ", 'plain', '2024-03-01 09:00')");
        host->Execute("UPDATE REGISTRATION SET OWNERG = " + N(Team) + " WHERE ID = " + N(rID));
        UpdateCacheNow(f);
        return rID;
    }

    // Opens the note's window; its form then holds a change of the note's
    // group made in "Set permissions", as the user makes it.
    void OpenWithOwnChange(std::int64_t rID)
    {
        window = host->OpenRecord(rID);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(zq::test::WaitFor([&] {
            form = window->findChild<CRecordFormView*>(QStringLiteral("noteForm"));
            return form && form->isVisible();
        }));
        zq::test::whenModal([](QDialog* dialog) {
            if (auto* groups = qobject_cast<CExtCombo*>(zq::win::dlgItem(dialog, GroupList)))
                groups->SelectItem(Sales);
            zq::test::pressAccept(dialog);
        });
        form->onCommand(zq::frames::CmdChangeOwner);
        ASSERT_TRUE(form->IsRegistrationModified());
        ASSERT_EQ(form->Registration().OWNERG, Sales);
    }

    // Opens the note's window and types `text` into its subject, as the
    // user does; the subject field.
    QLineEdit* OpenAndType(std::int64_t rID, const QString& text)
    {
        window = host->OpenRecord(rID);
        if (!window || !zq::test::WaitFor([&] {
                form = window->findChild<CRecordFormView*>(QStringLiteral("noteForm"));
                return form && form->isVisible();
            }))
            return nullptr;
        auto* subject = qobject_cast<QLineEdit*>(zq::win::dlgItem(form, IdSubject));
        if (!subject)
            return nullptr;
        subject->setFocus();
        subject->selectAll();
        QTest::keyClicks(subject, text);
        return form->IsModified() ? subject : nullptr;
    }

    // The form saves (`save`, else its Save command), answering `asked` should
    // it ask (back to editing unless said), while Ben's open transaction
    // holds the note; he commits once the save has waited for him at least
    // `waitedMs`. False when the save never waited for him (his transaction
    // is rolled back then).
    bool SaveWhileBenCommits(std::int64_t waitedMs, int asked = IDCANCEL, const std::function<void()>& save = {})
    {
        CExtDatabase& mine = host->Facade().m_database;
        const std::int64_t hers = mine.SQL(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"), true);
        bool committed = false;
        std::thread commits([&] {
            auto watch = host->Scratch().attach();
            if (zq::test::WaitFor([&] {
                    return zq::test::WaitsForALock(watch, hers) && zq::test::RunningForMs(watch, hers) >= waitedMs;
                }, 30000))
                committed = ben->m_database.CommitTrans();
        });
        host->Answers().Clear();
        host->Answers().SetAnswer(IDOK);
        host->Answers().SetAnswerFor(QStringLiteral("Record changed"), asked);
        if (save)
            save();
        else
            form->onCommand(zq::frames::CmdSave);
        commits.join();
        if (!committed)
            ben->m_database.Rollback();
        return committed;
    }

    std::string Stored(const char* column, std::int64_t rID) const
    {
        return host->Scratch().attach().queryValue(std::string("SELECT ") + column + " FROM REGISTRATION WHERE ID = "
                                                   + N(rID));
    }

    // The program hears of other users' changes (its watchdog reads the journal).
    bool withWatchdog = false;
    QStringList modules {QStringLiteral("zqMemo")};
    std::unique_ptr<zq::test::ModuleTestHost> host;
    std::unique_ptr<zq::editiontest::ServerLogins> logins;
    std::unique_ptr<CDynDatabase> ben;
    QString password, benLogin;
    std::int64_t anna = 0;
    QPointer<QWidget> window;
    QPointer<CRecordFormView> form;
};

// The second user's registration row as read now, changed and written back
// whole, as the permissions run of the record operations does.
void WriteRegistrationBack(CDynDatabase& f, std::int64_t rID, const std::function<void(s_Registration&)>& change)
{
    s_Registration row;
    ASSERT_EQ(f.rID2RElem(rID, row, false), 1);
    change(row);
    ASSERT_TRUE(f.m_database.BeginTrans());
    ASSERT_EQ(f.m_tabRegistration.Add(f.m_database, &row), 0);
    ASSERT_TRUE(f.m_database.CommitTrans());
}

TEST_F(FormSaveConflict, ASavedRegistrationAsksBeforeItUndoesAnotherUsersChange)
{
    struct Change {
        const char* what;
        std::function<void(CDynDatabase& ben, std::int64_t rID)> make;
        const char* column;  // of REGISTRATION, and its value after the change
        std::string value;
        std::function<std::int64_t(const s_Registration&)> held;  // the column in the form's row
    };
    const Change changes[] = {
        {"permissions", [](CDynDatabase& b, std::int64_t rID) { WriteRegistrationBack(b, rID, [](s_Registration& r) { r.UMASK = 3; }); },
         "UMASK", "3", [](const s_Registration& r) { return std::int64_t(r.UMASK); }},
        {"owner", [](CDynDatabase& b, std::int64_t rID) { WriteRegistrationBack(b, rID, [](s_Registration& r) { r.OWNERU = Ben; }); },
         "OWNERU", N(Ben), [](const s_Registration& r) { return r.OWNERU; }},
        {"group", [](CDynDatabase& b, std::int64_t rID) { WriteRegistrationBack(b, rID, [](s_Registration& r) { r.OWNERG = Team2; }); },
         "OWNERG", N(Team2), [](const s_Registration& r) { return r.OWNERG; }},
        {"language",
         [](CDynDatabase& b, std::int64_t rID) {
             ASSERT_TRUE(b.m_database.ExecuteSQL(QStringLiteral("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1022 WHERE ID = %1").arg(rID)));
         },
         "DEFAULT_LANGUAGE", "1022", [](const s_Registration& r) { return r.DEFAULT_LANGUAGE; }},
        {"lock",
         [](CDynDatabase& b, std::int64_t rID) {
             ASSERT_TRUE(b.m_database.ExecuteSQL(
                 QStringLiteral("UPDATE REGISTRATION SET UMASK = BIN_AND(UMASK, 65534) WHERE ID = %1").arg(rID)));
         },
         "UMASK", "0", [](const s_Registration& r) { return std::int64_t(r.UMASK); }},
    };
    struct Answer {
        const char* what;
        int answer;  // 0: nobody to ask
        bool formsRowWritten;
        bool stillModified;
    };
    const Answer answers[] = {
        {"back to editing", IDCANCEL, false, true},
        {"reload", IDYES, false, false},
        {"overwrite", IDNO, true, false},
        {"unattended", 0, false, true},
    };
    const std::string changedBy = "This record was changed by " + benLogin.toStdString() + " at ";

    for (const Change& c : changes)
        for (const Answer& a : answers) {
            SCOPED_TRACE(std::string(c.what) + ", " + a.what);
            const std::int64_t rID = NewNote();
            ASSERT_NO_FATAL_FAILURE(OpenWithOwnChange(rID));
            ASSERT_NO_FATAL_FAILURE(c.make(*ben, rID));
            ASSERT_EQ(Stored(c.column, rID), c.value);

            host->Answers().Clear();
            host->Answers().SetAnswer(a.answer ? a.answer : IDOK);
            if (!a.answer)
                zq::SetProcessAnswer(IDOK);  // as ZQDESK_ANSWER does
            form->onCommand(zq::frames::CmdSave);
            zq::SetProcessAnswer(0);

            const std::string said = host->Answers().LastText().toStdString();
            if (a.answer) {
                EXPECT_NE(said.find(changedBy), std::string::npos) << said;
                EXPECT_NE(said.find("No: save your changes over it."), std::string::npos) << said;
            } else {
                EXPECT_EQ(host->Answers().Count(), 0) << "nobody is asked: " << said;
                EXPECT_TRUE(host->Logged(QString::fromStdString(changedBy)));
            }
            if (a.formsRowWritten) {
                EXPECT_EQ(Stored("OWNERG", rID), N(Sales)) << "the user chose to save over it";
            } else {
                EXPECT_EQ(Stored(c.column, rID), c.value) << "the other user's change stands";
                EXPECT_NE(Stored("OWNERG", rID), N(Sales)) << "the form's row is not written";
            }
            EXPECT_EQ(form->IsModified(), a.stillModified);
            if (a.answer == IDYES) {
                EXPECT_EQ(N(c.held(form->Registration())), c.value) << "the form shows the other change";
            }
            form->SetModified(0, true, true);
            window->close();
        }
}

// The form's own lock while it holds its change is written only at the
// version the form shows, and is no other user's change: the save that
// follows asks nothing and keeps the lock. Another user's change before it
// refuses the lock with who made it, and the save asks.
TEST_F(FormSaveConflict, TheFormsOwnLockIsNoOtherUsersChange)
{
    const std::string changedBy = "changed by " + benLogin.toStdString() + " at ";
    for (const bool otherFirst : {false, true}) {
        SCOPED_TRACE(otherFirst ? "another user's change first" : "nothing between");
        const std::int64_t rID = NewNote();
        ASSERT_NO_FATAL_FAILURE(OpenWithOwnChange(rID));
        if (otherFirst) {
            ASSERT_TRUE(ben->m_database.ExecuteSQL(
                QStringLiteral("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1022 WHERE ID = %1").arg(rID)));
        }
        host->Answers().Clear();
        host->Answers().SetAnswer(IDCANCEL);  // back to editing, when asked

        form->onCommand(zq::frames::CmdLock);
        if (otherFirst) {
            EXPECT_EQ(Stored("UMASK", rID), "1") << "the lock is refused";
            EXPECT_NE(host->Answers().LastText().toStdString().find("The record was " + changedBy), std::string::npos)
                << host->Answers().LastText().toStdString();
        } else {
            EXPECT_EQ(Stored("UMASK", rID), "0");
            EXPECT_EQ(host->Answers().Count(), 0) << host->Answers().LastText().toStdString();
        }
        ASSERT_TRUE(form->IsModified()) << "the form keeps its change";

        host->Answers().Clear();
        form->onCommand(zq::frames::CmdSave);
        if (otherFirst) {
            EXPECT_NE(host->Answers().LastText().toStdString().find("This record was " + changedBy), std::string::npos)
                << host->Answers().LastText().toStdString();
            EXPECT_NE(Stored("OWNERG", rID), N(Sales));
            EXPECT_EQ(Stored("DEFAULT_LANGUAGE", rID), "1022");
            EXPECT_TRUE(form->IsModified());
        } else {
            EXPECT_EQ(host->Answers().Count(), 0) << host->Answers().LastText().toStdString();
            EXPECT_EQ(Stored("OWNERG", rID), N(Sales));
            EXPECT_EQ(Stored("UMASK", rID), "0") << "the save keeps the form's own lock";
            EXPECT_FALSE(form->IsModified());
        }
        form->SetModified(0, true, true);
        window->close();
    }
}


// Another user's open transaction holds the note (a SELECT ... WITH LOCK of
// its registration, what his link to it once did too, or of its NOTE row):
// the save waits for the lock once, then says that the record is in use by
// another connection's unfinished work, naming the note, and nothing else;
// what was typed stays in the form, unsaved. Once his transaction ends, the
// same save goes through.
TEST_F(FormSaveConflict, ASaveHeldUpByAnotherConnectionSaysSoAndKeepsTheEdit)
{
    const struct {
        const char* held;
        const char* hold;  // his statement, %1 the note's rID
    } holds[] = {
        {"its registration", "SELECT ID FROM REGISTRATION WHERE ID = %1 WITH LOCK"},
        {"its NOTE row", "SELECT REG_ID FROM NOTE WHERE REG_ID = %1 WITH LOCK"},
    };
    for (const auto& h : holds) {
        SCOPED_TRACE(h.held);
        const std::int64_t rID = NewNote();
        QLineEdit* subject = OpenAndType(rID, QStringLiteral("Typed while held"));
        ASSERT_NE(subject, nullptr);

        CExtDatabase& his = ben->m_database;
        ASSERT_TRUE(his.BeginTrans());
        EXPECT_EQ(his.SQL(QString::fromLatin1(h.hold).arg(rID), false), rID);
        host->Answers().Clear();
        QElapsedTimer timer;
        timer.start();
        form->onCommand(zq::frames::CmdSave);
        const qint64 waited = timer.elapsed();
        ASSERT_EQ(host->Answers().Count(), 1) << host->Answers().LastText().toStdString();
        EXPECT_EQ(host->Answers().LastText(),
                  zq::db::HeldUpWriteText(QString::fromStdString(Stored("TRIM(REG_ID)", rID))));
        // The program's own lock time-out of 10 seconds, once.
        EXPECT_LT(waited, 20000);
        EXPECT_TRUE(form->IsModified());
        EXPECT_EQ(subject->text(), QStringLiteral("Typed while held"));
        EXPECT_EQ(host->Scratch().attach().queryValue("SELECT SUBJECT FROM NOTE WHERE REG_ID = " + N(rID)), "plain");

        ASSERT_TRUE(his.Rollback());
        host->Answers().Clear();
        form->onCommand(zq::frames::CmdSave);
        EXPECT_EQ(host->Answers().Count(), 0) << host->Answers().LastText().toStdString();
        EXPECT_FALSE(form->IsModified());
        EXPECT_EQ(host->Scratch().attach().queryValue("SELECT SUBJECT FROM NOTE WHERE REG_ID = " + N(rID)),
                  "Typed while held");
        window->close();
    }
}

// Her note, which his note links to, deleted in its record window while his
// open transaction holds his link (a SELECT ... WITH LOCK of the link's
// row): the deletion says that her note is in use by another connection's
// unfinished work, naming it, and nothing is deleted. Once his transaction
// ends, the same deletion goes through, his link with it.
TEST_F(FormSaveConflict, ADeletionHeldUpByAColleaguesLinkSaysSoAndDeletesNothing)
{
    const std::int64_t rID = NewNote();
    // His note with his link to hers, as his program makes them.
    CDynDatabase& b = *ben;
    const std::int64_t his = b.m_tabRegistration.GenerateRegID(b.m_database, 103, 1, 1021);
    ASSERT_TRUE(b.m_database.ExecuteSQL(
        QStringLiteral("INSERT INTO NOTE (REG_ID, SUBJECT, \"DATE\") VALUES (%1, 'his', '2024-03-01 10:00')").arg(his)));
    ASSERT_TRUE(b.m_database.ExecuteSQL(
        QStringLiteral("INSERT INTO OBJECT_RELATION2 (REG_ID, LINK_REG_ID, REL_INDEX) VALUES (%1, %2, 10301)")
            .arg(his)
            .arg(rID)));
    const auto count = [&](const std::string& sql) { return host->Scratch().attach().queryValue(sql); };
    const std::string link = "SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REG_ID = " + N(his) + " AND LINK_REG_ID = "
                             + N(rID);
    const std::string note = "SELECT COUNT(*) FROM NOTE WHERE REG_ID = " + N(rID);
    UpdateCacheNow(host->Facade());
    const std::string before = Stored("COALESCE(\"TYPE\", 0) || ':' || DATA_VERSION", rID);

    window = host->OpenRecord(rID);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(zq::test::WaitFor([&] {
        form = window->findChild<CRecordFormView*>(QStringLiteral("noteForm"));
        return form && form->isVisible();
    }));
    zq::test::RecordDialogAnswers dialogs;
    ASSERT_TRUE(b.m_database.BeginTrans());
    EXPECT_EQ(b.m_database.SQL(QStringLiteral("SELECT REG_ID FROM OBJECT_RELATION2 WHERE REG_ID = %1 AND LINK_REG_ID = "
                                              "%2 WITH LOCK").arg(his).arg(rID),
                               false),
              his);
    host->Answers().Clear();
    form->onCommand(zq::frames::CmdDelete);
    zq::test::HandlePending();
    QStringList shown;
    for (const zq::RecordedMessage& m : host->Answers().Messages())
        shown << m.text;
    EXPECT_EQ(shown, QStringList {zq::db::HeldUpWriteText(QString::fromStdString(Stored("TRIM(REG_ID)", rID)))});
    EXPECT_EQ(count(note), "1");
    EXPECT_EQ(count(link), "1");
    EXPECT_EQ(Stored("COALESCE(\"TYPE\", 0) || ':' || DATA_VERSION", rID), before);
    ASSERT_TRUE(window) << "the window stays with the note";

    ASSERT_TRUE(b.m_database.Rollback());
    host->Answers().Clear();
    form->onCommand(zq::frames::CmdDelete);
    zq::test::HandlePending();
    EXPECT_EQ(host->Answers().Count(), 0) << host->Answers().LastText().toStdString();
    EXPECT_EQ(count(note), "0");
    EXPECT_EQ(count(link), "0");
}

// Right after a save that wrote many rows of the note (where a version was
// a time, these pushed it ahead of the clock, so that the save's own next
// version could be the same as another's), Ben's open transaction changes
// the note's permissions (UMASK 3) and commits while the form's save waits
// for it. The form asks its question (reload, overwrite, back to
// editing) instead of writing its permissions over his unseen; back to
// editing, his change stands and the form keeps its own, unsaved.
TEST_F(FormSaveConflict, ASaveAsksWhenAChangeIsCommittedWhileItWaits)
{
    const std::int64_t rID = NewNote();
    host->Execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 30000) DO BEGIN "
                  "UPDATE NOTE SET SUBJECT = 'plain' WHERE REG_ID = " + N(rID) + "; I = I + 1; END END");
    UpdateCacheNow(host->Facade());
    ASSERT_NO_FATAL_FAILURE(OpenWithOwnChange(rID));

    CExtDatabase& his = ben->m_database;
    ASSERT_TRUE(his.BeginTrans());
    ASSERT_TRUE(his.ExecuteSQL(QStringLiteral("UPDATE REGISTRATION SET UMASK = 3 WHERE ID = %1").arg(rID)));
    ASSERT_TRUE(SaveWhileBenCommits(0)) << "the save waited for his transaction";
    const std::string changedBy = "This record was changed by " + benLogin.toStdString() + " at ";
    bool asked = false;
    for (const zq::RecordedMessage& m : host->Answers().Messages())
        asked = asked || (m.caption == QStringLiteral("Record changed") && m.text.toStdString().find(changedBy) == 0
                          && m.text.contains(QStringLiteral("No: save your changes over it.")));
    EXPECT_TRUE(asked) << host->Answers().LastText().toStdString();
    QStringList shown;
    for (const zq::RecordedMessage& m : host->Answers().Messages())
        shown << m.caption + QStringLiteral(": ") + m.text;
    EXPECT_EQ(shown.size(), 1) << "one question: " << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Stored("UMASK", rID), "3") << "his change stands";
    EXPECT_NE(Stored("OWNERG", rID), N(Sales)) << "the form's row is not written";
    EXPECT_TRUE(form->IsModified());
    form->SetModified(0, true, true);
    window->close();
}

// Ben holds the note (his change of its row, or of its registration, in an
// open transaction) while the form's save of a typed subject waits for him
// longer than half its lock time-out; then he commits. The save meets his
// change: the form asks its question (reload, overwrite, back to editing),
// once, and is not told that the record is in use by another connection's
// unfinished work; back to editing, his change stands and nothing of the
// form is stored.
TEST_F(FormSaveConflict, ASaveThatWaitedLongAsksWhenTheHolderCommitsAChange)
{
    struct Case {
        const char* what;
        const char* change;
    };
    const Case cases[] = {
        {"his change of the note's row", "UPDATE NOTE SET REMIND_TEXT = 'his' WHERE REG_ID = %1"},
        {"his change of the note's registration", "UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1022 WHERE ID = %1"},
    };
    CExtDatabase& mine = host->Facade().m_database;
    const std::int64_t lockTimeoutMs =
        1000 * mine.SQL(QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'LOCK_TIMEOUT') FROM RDB$DATABASE"), true);
    ASSERT_GT(lockTimeoutMs, 0);
    const QString typed = QStringLiteral("Typed while he held it");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int64_t rID = NewNote();
        ASSERT_NE(OpenAndType(rID, typed), nullptr);
        CExtDatabase& his = ben->m_database;
        ASSERT_TRUE(his.BeginTrans());
        ASSERT_TRUE(his.ExecuteSQL(QString::fromLatin1(c.change).arg(rID)));
        ASSERT_TRUE(SaveWhileBenCommits(lockTimeoutMs * 6 / 10))
            << "the save waited more than half its lock time-out for his transaction";
        QStringList shown;
        for (const zq::RecordedMessage& m : host->Answers().Messages())
            shown << m.caption + QStringLiteral(": ") + m.text;
        ASSERT_EQ(host->Answers().Count(), 1) << shown.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(host->Answers().Messages().front().caption, QStringLiteral("Record changed"))
            << shown.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(host->Answers().LastText().startsWith(QStringLiteral("This record was changed by %1 at ").arg(benLogin)));
        EXPECT_TRUE(form->IsModified());
        EXPECT_EQ(host->Scratch().attach().queryValue("SELECT SUBJECT FROM NOTE WHERE REG_ID = " + N(rID)), "plain");
        form->SetModified(0, true, true);
        window->close();
    }
}

// What may come between the load of a note's form, where the user typed a
// subject, and its save, each through the program's own connection (her
// pages, her other windows) or a colleague's: her own stored writes, of the
// note or of another record, and a colleague's unchanged write are no
// change of anybody else's, and the save asks nothing; a colleague's change
// is asked about ("Record changed", back to editing), whatever her
// connection did around it: a write of hers that was undone (a failed
// statement in a block, a rollback to a savepoint, a rollback, a conflict
// with another's lock), an unchanged write of hers after it, many writes
// of the note before the form loaded it. His change still open at her save
// is waited for and asked about once he commits it. A save of hers held up
// by his open change, then her Refresh once he committed: the form shows
// his change and takes it as seen, so her next save asks nothing, and
// asks once, after the wait, about his next change still open at it.
// Asked, nothing of the form is stored and the colleague's change stands;
// not asked, the typed subject is stored, and his change she reloaded stays.
TEST_F(FormSaveConflict, OnlyAColleaguesChangeBetweenLoadAndSaveIsAskedAbout)
{
    CExtDatabase& mine = host->Facade().m_database;
    CExtDatabase& his = ben->m_database;
    const std::int64_t mineConnection = mine.SQL(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"), true);
    std::int64_t note = 0, other = 0;  // the form's note; another note of hers
    const auto run = [](CExtDatabase& db, const QString& sql) {
        try {
            db.ExecuteSQL(sql);
            return QString();
        } catch (const CDBException& e) {
            return e.GetMessage();
        }
    };
    // Her connection's writes.
    const auto pageLinks = [&] {
        ASSERT_EQ(run(mine, QStringLiteral("INSERT INTO OBJECT_RELATION2 (REG_ID, LINK_REG_ID, REL_INDEX) VALUES (%1, %2, "
                                           "10301)").arg(note).arg(other)), QString());
    };
    const auto otherSaved = [&] {
        ASSERT_EQ(run(mine, QStringLiteral("UPDATE NOTE SET SUBJECT = 'other' WHERE REG_ID = %1").arg(other)), QString());
    };
    const auto unchangedByHer = [&] {
        ASSERT_EQ(run(mine, QStringLiteral("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = DEFAULT_LANGUAGE WHERE ID = %1")
                                .arg(note)), QString());
    };
    const QString undoneWrite = QStringLiteral("UPDATE NOTE SET SUBJECT = 'undone' WHERE REG_ID = %1");
    const auto undoneInAFailedBlock = [&] {
        ASSERT_NE(run(mine, QStringLiteral("EXECUTE BLOCK AS DECLARE X INTEGER; BEGIN %1; X = 1 / 0; END")
                                .arg(undoneWrite.arg(note))), QString());
    };
    const auto undoneToASavepoint = [&] {
        ASSERT_EQ(run(mine, QStringLiteral("EXECUTE BLOCK AS DECLARE X INTEGER; BEGIN BEGIN %1; X = 1 / 0; "
                                           "WHEN ANY DO X = 0; END END").arg(undoneWrite.arg(note))), QString());
    };
    const auto undoneByARollback = [&] {
        ASSERT_TRUE(mine.BeginTrans());
        EXPECT_TRUE(mine.ExecuteSQL(undoneWrite.arg(note), true));
        ASSERT_TRUE(mine.Rollback());
    };
    // Her statement writes the note, then meets his open change of her
    // other note and, once he commits, is refused it: all of it is undone.
    const auto undoneByAConflict = [&] {
        ASSERT_TRUE(his.BeginTrans());
        ASSERT_TRUE(his.ExecuteSQL(QStringLiteral("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1022 WHERE ID = %1").arg(other)));
        QString said = QStringLiteral("(not run)");
        std::thread writes([&] {
            said = run(mine, QStringLiteral("EXECUTE BLOCK AS BEGIN %1; UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1023 "
                                            "WHERE ID = %2; END").arg(undoneWrite.arg(note)).arg(other));
        });
        auto watch = host->Scratch().attach();
        const bool waited = zq::test::WaitFor([&] { return zq::test::WaitsForALock(watch, mineConnection); }, 20000);
        EXPECT_TRUE(his.CommitTrans());
        writes.join();
        EXPECT_TRUE(waited);
        EXPECT_TRUE(said.startsWith(QStringLiteral("The record was changed by "))) << said.toStdString();
    };
    // Her write held up by his open transaction, and never stored.
    const auto heldUpWrite = [&] {
        ASSERT_TRUE(his.BeginTrans());
        ASSERT_EQ(his.SQL(QStringLiteral("SELECT ID FROM REGISTRATION WHERE ID = %1 WITH LOCK").arg(note), false), note);
        EXPECT_EQ(run(mine, QStringLiteral("UPDATE NOTE SET SUBJECT = 'held' WHERE REG_ID = %1").arg(note)),
                  zq::db::HeldUpWriteText(QString::fromStdString(Stored("TRIM(REG_ID)", note))));
        ASSERT_TRUE(his.Rollback());
    };
    // His writes; the question names the latest of them, when it was made.
    std::string hisTime;
    // His change of the note's date, which she reloads before her save.
    const std::string hisDate = "2024-03-02 10:00:00";
    bool reloadedHisDate = false;
    // As his connection reads it (also while his change is not committed).
    const auto noteHisTime = [&] {
        const QString stored = his.SQL2String(
            QStringLiteral("SELECT CAST(DATA_CHANGE AS VARCHAR(30)) FROM REGISTRATION WHERE ID = %1").arg(note), true);
        hisTime = QDateTime::fromString(stored.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                      .toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                      .toStdString();
    };
    const auto hisChange = [&] {
        ASSERT_EQ(run(his, QStringLiteral("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1022 WHERE ID = %1").arg(note)),
                  QString());
        noteHisTime();
    };
    const auto hisRowChange = [&] {
        ASSERT_EQ(run(his, QStringLiteral("UPDATE NOTE SET REMIND_TEXT = 'his' WHERE REG_ID = %1").arg(note)), QString());
        noteHisTime();
    };
    // His change of the note is open while her page links it: her link
    // waits for his transaction and, once he commits, is written on top.
    const auto hisChangeWhileHerLinkWaits = [&] {
        ASSERT_TRUE(his.BeginTrans());
        ASSERT_TRUE(his.ExecuteSQL(QStringLiteral("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1022 WHERE ID = %1").arg(note)));
        noteHisTime();
        QString said = QStringLiteral("(not run)");
        std::thread link([&] {
            said = run(mine, QStringLiteral("INSERT INTO OBJECT_RELATION2 (REG_ID, LINK_REG_ID, REL_INDEX) VALUES (%1, %2, "
                                            "10301)").arg(note).arg(other));
        });
        auto watch = host->Scratch().attach();
        const bool waited = zq::test::WaitFor([&] { return zq::test::WaitsForALock(watch, mineConnection); }, 20000);
        EXPECT_TRUE(his.CommitTrans());
        link.join();
        EXPECT_TRUE(waited);
        EXPECT_EQ(said, QString());
    };
    // Her save held up by his open change of the note's date says so; he
    // commits, and she reloads the note (Refresh, dropping what she typed)
    // and types her subject again.
    const auto heldUpSaveThenReload = [&] {
        ASSERT_TRUE(his.BeginTrans());
        ASSERT_TRUE(his.ExecuteSQL(QStringLiteral("UPDATE NOTE SET \"DATE\" = '%1' WHERE REG_ID = %2")
                                       .arg(QString::fromStdString(hisDate)).arg(note)));
        host->Answers().Clear();
        form->onCommand(zq::frames::CmdSave);
        ASSERT_EQ(host->Answers().Count(), 1) << host->Answers().LastText().toStdString();
        EXPECT_EQ(host->Answers().LastText(), zq::db::HeldUpWriteText(QString::fromStdString(Stored("TRIM(REG_ID)", note))));
        ASSERT_TRUE(his.CommitTrans());
        noteHisTime();
        reloadedHisDate = true;
        host->Answers().Clear();
        host->Answers().SetAnswer(IDOK);  // her changes will be lost
        form->onCommand(zq::frames::CmdRefresh);
        ASSERT_FALSE(form->IsModified());
        auto* subject = qobject_cast<QLineEdit*>(zq::win::dlgItem(form, IdSubject));
        ASSERT_NE(subject, nullptr);
        subject->setFocus();
        subject->selectAll();
        QTest::keyClicks(subject, QStringLiteral("Typed before the save"));
        ASSERT_TRUE(form->IsModified());
    };
    const auto unchangedByHim = [&] {
        ASSERT_EQ(run(his, QStringLiteral("UPDATE REGISTRATION SET UMASK = UMASK WHERE ID = %1").arg(note)), QString());
    };
    // His many writes of the note before the form loads it: its version
    // once ran ahead of the clock with them (a millisecond a write), so that
    // a write after an undone one got the undone one's version.
    const auto aheadOfTheClock = [&] {
        ASSERT_EQ(run(his, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 30000) DO BEGIN "
                                          "UPDATE NOTE SET SUBJECT = 'plain' WHERE REG_ID = %1; I = I + 1; END END")
                                .arg(note)), QString());
    };
    using Step = std::function<void()>;
    struct Case {
        const char* what;
        bool ahead;  // the note's version run ahead of the clock before the form loads
        std::vector<Step> between;
        bool asked;
        // His change of the note is open when she saves: he commits it once
        // her save waits for him.
        bool hisChangeOpen = false;
    };
    const Case cases[] = {
        {"nothing", false, {}, false},
        {"a page's link", false, {pageLinks}, false},
        {"a page's link, then another record saved", false, {pageLinks, otherSaved}, false},
        {"a page's link, then a write of hers held up and never stored", false, {pageLinks, heldUpWrite}, false},
        {"a page's link, then a write of hers undone by a rollback, then another link", false,
         {pageLinks, undoneByARollback, pageLinks}, false},
        {"a page's link, then a write of hers undone in a failed block, then another link", false,
         {pageLinks, undoneInAFailedBlock, pageLinks}, false},
        {"a page's link, then his unchanged write", false, {pageLinks, unchangedByHim}, false},
        {"his change", false, {hisChange}, true},
        {"his change, then her unchanged write", false, {hisChange, unchangedByHer}, true},
        {"his change after the version ran ahead of the clock", true, {hisChange}, true},
        {"her write undone in a failed block, his change, her unchanged write", true,
         {undoneInAFailedBlock, hisChange, unchangedByHer}, true},
        {"her write undone to a savepoint, his change, her unchanged write", true,
         {undoneToASavepoint, hisChange, unchangedByHer}, true},
        {"her write undone by a rollback, his change, her unchanged write", true,
         {undoneByARollback, hisChange, unchangedByHer}, true},
        {"her write undone by a conflict, his change, her unchanged write", true,
         {undoneByAConflict, hisChange, unchangedByHer}, true},
        // Her page's link lies on top of his change: the question names his.
        {"his change, then her link", false, {hisChange, pageLinks}, true},
        {"her link, his change, her link", false, {pageLinks, hisChange, pageLinks}, true},
        {"his data row changed, then her link", false, {hisRowChange, pageLinks}, true},
        {"his change committed while her link waits for it", false, {hisChangeWhileHerLinkWaits}, true},
        {"her link, then his change committed while her next link waits", false,
         {pageLinks, hisChangeWhileHerLinkWaits}, true},
        {"his change after many writes, then her link", true, {hisChange, pageLinks}, true},
        {"his change open at her save", false, {}, true, true},
        // Reloaded, her form expects his change: it is hers to save over,
        // and only his next one is asked about, once his open work ends.
        {"her save held up by his change, her reload after he committed", false, {heldUpSaveThenReload}, false},
        {"her save held up by his change, her reload after he committed, his next change open at her save", false,
         {heldUpSaveThenReload}, true, true},
    };
    const QString typed = QStringLiteral("Typed before the save");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        note = NewNote();
        other = NewNote();
        hisTime = "(none)";
        reloadedHisDate = false;
        if (c.ahead) {
            ASSERT_NO_FATAL_FAILURE(aheadOfTheClock());
        }
        UpdateCacheNow(host->Facade());
        ASSERT_NE(OpenAndType(note, typed), nullptr);
        for (const Step& step : c.between)
            ASSERT_NO_FATAL_FAILURE(step());
        const std::string language = Stored("COALESCE(DEFAULT_LANGUAGE, 0)", note);

        if (c.hisChangeOpen) {
            ASSERT_TRUE(his.BeginTrans());
            ASSERT_TRUE(his.ExecuteSQL(QStringLiteral("UPDATE NOTE SET REMIND_TEXT = 'his' WHERE REG_ID = %1").arg(note)));
            noteHisTime();
            EXPECT_TRUE(SaveWhileBenCommits(0)) << "her save waited for his open change";
        } else {
            host->Answers().Clear();
            host->Answers().SetAnswer(IDOK);
            host->Answers().SetAnswerFor(QStringLiteral("Record changed"), IDCANCEL);  // back to editing
            form->onCommand(zq::frames::CmdSave);
        }

        const std::vector<zq::RecordedMessage> shown = host->Answers().Messages();
        if (c.asked) {
            ASSERT_EQ(shown.size(), 1u) << "one question: " << host->Answers().LastText().toStdString();
            EXPECT_EQ(shown.front().caption, QStringLiteral("Record changed"));
            const std::string changedBy = "This record was changed by " + benLogin.toStdString() + " at " + hisTime
                + " after you opened it.";
            EXPECT_EQ(shown.front().text.left(static_cast<qsizetype>(changedBy.size())).toStdString(), changedBy);
            EXPECT_TRUE(form->IsModified());
            EXPECT_NE(host->Scratch().attach().queryValue("SELECT SUBJECT FROM NOTE WHERE REG_ID = " + N(note)),
                      typed.toStdString());
        } else {
            EXPECT_TRUE(shown.empty()) << host->Answers().LastText().toStdString();
            EXPECT_FALSE(form->IsModified());
            EXPECT_EQ(host->Scratch().attach().queryValue("SELECT SUBJECT FROM NOTE WHERE REG_ID = " + N(note)),
                      typed.toStdString());
        }
        EXPECT_EQ(Stored("COALESCE(DEFAULT_LANGUAGE, 0)", note), language) << "his change stands";
        if (reloadedHisDate) {
            EXPECT_EQ(host->Scratch().attach().queryValue("SELECT LEFT(CAST(\"DATE\" AS VARCHAR(30)), 19) FROM NOTE WHERE REG_ID = "
                                                          + N(note)),
                      hisDate)
                << "his change she reloaded stands, as her form showed it";
        }
        form->SetModified(0, true, true);
        window->close();
    }
}

// The program as its user runs it: the watchdog brings other users'
// changes, and their notices reach the open record windows.
class WatchedFormSaveConflict : public FormSaveConflict
{
protected:
    void SetUp() override
    {
        withWatchdog = true;
        FormSaveConflict::SetUp();
    }
};

// In the note's window, her Ctrl+S is held up by his open change of the
// note's date and says so; he commits, and she presses Ctrl+R (the notice
// of his change reaching her window first, while it holds what she typed,
// or coming only after her Refresh) and sees his date. She types again,
// and her Ctrl+S comes while his next change is open: the save waits for
// him and, once he commits, asks once, naming that next change, never the
// one she reloaded. Saved over it, her subject is stored and his date,
// which her form showed, stays.
TEST_F(WatchedFormSaveConflict, AfterARefreshOnlyTheNextChangeIsAskedAboutOnceItsWorkEnds)
{
    CExtDatabase& his = ben->m_database;
    const QString hisDate = QStringLiteral("2024-03-02 10:00:00");
    const QString typed = QStringLiteral("Typed after the refresh");
    for (const bool noticeFirst : {true, false}) {
        SCOPED_TRACE(noticeFirst ? "his change's notice before her Refresh" : "her Refresh as soon as he committed");
        const std::int64_t note = NewNote();
        QLineEdit* subject = OpenAndType(note, QStringLiteral("Typed first"));
        ASSERT_NE(subject, nullptr);
        const QString rid = QString::fromStdString(Stored("TRIM(REG_ID)", note));

        ASSERT_TRUE(his.BeginTrans());
        ASSERT_TRUE(his.ExecuteSQL(QStringLiteral("UPDATE NOTE SET \"DATE\" = '%1' WHERE REG_ID = %2").arg(hisDate).arg(note)));
        host->Answers().Clear();
        ASSERT_TRUE(zq::test::MakeActive(window));
        zq::test::PressKey(Qt::Key_S, Qt::ControlModifier);
        zq::test::HandlePending();
        ASSERT_EQ(host->Answers().Count(), 1) << host->Answers().LastText().toStdString();
        EXPECT_EQ(host->Answers().LastText(), zq::db::HeldUpWriteText(rid));
        ASSERT_TRUE(his.CommitTrans());
        if (noticeFirst) {
            const std::string committed = Stored("DATA_VERSION", note);
            auto* frame = qobject_cast<CRecordSplitFrame*>(form->window());
            ASSERT_NE(frame, nullptr);
            ASSERT_TRUE(zq::test::WaitFor([&] { return N(frame->Registration().DATA_VERSION) == committed; }, 20000))
                << "the watchdog's notice of his change reached her window";
            ASSERT_TRUE(form->IsModified()) << "what she typed stays";
        }

        host->Answers().Clear();
        host->Answers().SetAnswer(IDOK);  // her changes will be lost
        ASSERT_TRUE(zq::test::MakeActive(window));
        zq::test::PressKey(Qt::Key_R, Qt::ControlModifier);
        zq::test::HandlePending();
        ASSERT_EQ(host->Answers().Count(), 1) << "Refresh asked to drop what she typed";
        ASSERT_FALSE(form->IsModified());
        EXPECT_EQ(subject->text(), QStringLiteral("plain"));
        subject->setFocus();
        subject->selectAll();
        zq::test::TypeKeys(typed);
        ASSERT_TRUE(form->IsModified());

        ASSERT_TRUE(his.BeginTrans());
        ASSERT_TRUE(his.ExecuteSQL(QStringLiteral("UPDATE NOTE SET REMIND_TEXT = 'his' WHERE REG_ID = %1").arg(note)));
        // As his connection reads it, his change not committed yet.
        const QString stamped = his.SQL2String(
            QStringLiteral("SELECT CAST(DATA_CHANGE AS VARCHAR(30)) FROM REGISTRATION WHERE ID = %1").arg(note), true);
        const QString hisTime = QDateTime::fromString(stamped.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                    .toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        EXPECT_TRUE(SaveWhileBenCommits(0, IDNO, [&] {
            ASSERT_TRUE(zq::test::MakeActive(window));
            zq::test::PressKey(Qt::Key_S, Qt::ControlModifier);
            zq::test::HandlePending();
        })) << "her save waited for his open change";
        QStringList shown;
        for (const zq::RecordedMessage& m : host->Answers().Messages())
            shown << m.caption + QStringLiteral(": ") + m.text.section(u'\n', 0, 0);
        EXPECT_EQ(shown, QStringList {QStringLiteral("Record changed: This record was changed by %1 at %2 after you opened it.")
                                          .arg(benLogin, hisTime)});
        EXPECT_FALSE(form->IsModified());
        EXPECT_EQ(host->Scratch().attach().queryValue("SELECT SUBJECT FROM NOTE WHERE REG_ID = " + N(note)),
                  typed.toStdString());
        EXPECT_EQ(host->Scratch().attach().queryValue("SELECT LEFT(CAST(\"DATE\" AS VARCHAR(30)), 19) FROM NOTE WHERE REG_ID = "
                                                      + N(note)),
                  hisDate.toStdString())
            << "his change she reloaded stays";
        form->SetModified(0, true, true);
        window->close();
        zq::test::HandlePending();
    }
}

// Her note's window, without changes, hears of his change of the note's
// date at a pass of the watchdog; before the notice reaches the window he
// changes the date again. The window reloads what that later version holds,
// and her save, without a question, keeps his later date: it never writes
// back what the pass had read over it.
TEST_F(FormSaveConflict, ANoticeReloadShowsEveryChangeOfTheVersionItExpects)
{
    CExtDatabase& his = ben->m_database;
    const QString hisDate = QStringLiteral("2024-03-02 10:00:00");
    const QString typed = QStringLiteral("Typed after the notice");
    const std::int64_t note = NewNote();
    window = host->OpenRecord(note);
    ASSERT_TRUE(window && zq::test::WaitFor([&] {
        form = window->findChild<CRecordFormView*>(QStringLiteral("noteForm"));
        return form && form->isVisible();
    }));
    ASSERT_FALSE(form->IsModified());
    const std::int64_t opened = form->Registration().DATA_VERSION;

    ASSERT_TRUE(his.ExecuteSQL(QStringLiteral("UPDATE NOTE SET \"DATE\" = '%1' WHERE REG_ID = %2").arg(hisDate).arg(note)));
    UpdateCacheNow(host->Facade());  // the watchdog's pass: his change's notice waits for an idle moment
    const QString hisLaterDate = QStringLiteral("2024-03-03 11:00:00");
    ASSERT_TRUE(his.ExecuteSQL(QStringLiteral("UPDATE NOTE SET \"DATE\" = '%1' WHERE REG_ID = %2").arg(hisLaterDate).arg(note)));
    ASSERT_TRUE(zq::test::WaitFor([&] {
        zq::test::HandlePending();
        return zq::host::views::Notifier().PendingCount() == 0 && form->Registration().DATA_VERSION != opened;
    }, 20000)) << "the notice of his change reached her window";
    ASSERT_FALSE(form->IsModified());

    auto* subject = qobject_cast<QLineEdit*>(zq::win::dlgItem(form, IdSubject));
    ASSERT_NE(subject, nullptr);
    subject->setFocus();
    subject->selectAll();
    QTest::keyClicks(subject, typed);
    ASSERT_TRUE(form->IsModified());
    host->Answers().Clear();
    host->Answers().SetAnswer(IDOK);
    host->Answers().SetAnswerFor(QStringLiteral("Record changed"), IDCANCEL);  // back to editing
    form->onCommand(zq::frames::CmdSave);
    EXPECT_TRUE(host->Answers().Messages().empty()) << host->Answers().LastText().toStdString();
    auto db = host->Scratch().attach();
    EXPECT_EQ(db.queryValue("SELECT SUBJECT FROM NOTE WHERE REG_ID = " + N(note)), typed.toStdString());
    EXPECT_EQ(db.queryValue("SELECT LEFT(CAST(\"DATE\" AS VARCHAR(30)), 19) FROM NOTE WHERE REG_ID = " + N(note)),
              hisLaterDate.toStdString())
        << "his later change, which the pass before the notice had not read, stays";
}

// The question shown as the user sees it, after a colleague changed the
// note she typed into: its default button, which Enter presses and which has
// the focus, is the answer that loses nothing, back to editing. Enter keeps
// what she typed, unsaved, and his change stands.
TEST_F(FormSaveConflict, EnterOnTheQuestionGoesBackToEditing)
{
    const std::int64_t note = NewNote();
    const QString typed = QStringLiteral("Typed before the save");
    QLineEdit* subject = OpenAndType(note, typed);
    ASSERT_NE(subject, nullptr);
    ASSERT_TRUE(
        ben->m_database.ExecuteSQL(QStringLiteral("UPDATE NOTE SET REMIND_TEXT = 'his' WHERE REG_ID = %1").arg(note)));

    QMessageBox::StandardButton byDefault = QMessageBox::NoButton;
    bool focused = false;
    zq::test::whenModal([&](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (!box)
            return;
        byDefault = box->standardButton(box->defaultButton());
        focused = box->focusWidget() == box->defaultButton();
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    });
    host->Answers().Clear();
    host->Answers().SetAnswer(0);  // the question is shown, not answered for her
    form->onCommand(zq::frames::CmdSave);
    host->Answers().SetAnswer(IDOK);

    ASSERT_EQ(host->Answers().Count(), 1) << host->Answers().LastText().toStdString();
    EXPECT_EQ(host->Answers().Messages().front().caption, QStringLiteral("Record changed"));
    EXPECT_EQ(byDefault, QMessageBox::Cancel) << "back to editing";
    EXPECT_TRUE(focused);
    EXPECT_TRUE(form->IsModified());
    EXPECT_EQ(subject->text().toStdString(), typed.toStdString());
    EXPECT_EQ(host->Scratch().attach().queryValue("SELECT SUBJECT || '|' || REMIND_TEXT FROM NOTE WHERE REG_ID = "
                                                  + N(note)),
              "plain|his");
    form->SetModified(0, true, true);
    window->close();
}

// The program on the server hearing of other users' changes.
class FormOfADeletedRecord : public FormSaveConflict
{
protected:
    FormOfADeletedRecord() { withWatchdog = true; }

    // Ben, or another colleague's program, deletes the record as the
    // program's Delete does.
    void Deletes(CDynDatabase& who, std::int64_t rID)
    {
        s_Registration reg;
        ASSERT_EQ(who.rID2RElem(rID, reg, false), 1);
        zq::db::TransactionScope transaction(who.m_database);
        zq::host::recordops::RemoveFromDatabase(who, reg);
        ASSERT_TRUE(transaction.Commit());
    }
    void BenDeletes(std::int64_t rID) { Deletes(*ben, rID); }
};

// Her note's window is open when a colleague deletes the note: within
// moments her program says "This record no longer exists !"; a window
// without unsaved changes closes, one with them stays with what she typed,
// and its save says the same and stores nothing. Her Reload says it too.
TEST_F(FormOfADeletedRecord, AWindowOfARecordAColleagueDeletedSaysItNoLongerExists)
{
    const QString gone = QStringLiteral("This record no longer exists !");
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "with unsaved changes" : "without changes");
        const std::int64_t rID = NewNote();
        if (typed) {
            ASSERT_NE(OpenAndType(rID, QStringLiteral("Typed before it went")), nullptr);
        } else {
            window = host->OpenRecord(rID);
            ASSERT_TRUE(window && zq::test::WaitFor([&] {
                form = window->findChild<CRecordFormView*>(QStringLiteral("noteForm"));
                return form && form->isVisible();
            }));
        }
        host->Answers().Clear();
        ASSERT_NO_FATAL_FAILURE(BenDeletes(rID));
        EXPECT_TRUE(zq::test::WaitFor([&] { return host->Answers().Count() > 0; }, 30000)) << "the program heard nothing";
        ASSERT_EQ(host->Answers().Count(), 1) << host->Answers().LastText().toStdString();
        EXPECT_EQ(host->Answers().LastText(), gone);
        if (!typed) {
            EXPECT_TRUE(zq::test::WaitFor([&] { return !window || !window->isVisible(); })) << "the window closes";
            continue;
        }
        zq::test::HandlePending();
        ASSERT_TRUE(window && window->isVisible()) << "what she typed stays";
        ASSERT_TRUE(form && form->IsModified());
        host->Answers().Clear();
        form->onCommand(zq::frames::CmdSave);
        ASSERT_EQ(host->Answers().Count(), 1) << host->Answers().LastText().toStdString();
        EXPECT_EQ(host->Answers().LastText(), gone);
        EXPECT_EQ(host->Scratch().attach().queryValue("SELECT COUNT(*) FROM NOTE WHERE REG_ID = " + N(rID)), "0");
        EXPECT_EQ(Stored("BIN_AND(\"TYPE\", 1)", rID), "1") << "the registration stays, marked deleted";
        form->SetModified(0, true, true);
        window->close();
        zq::test::HandlePending();
    }
}

// The program with the address book too: a colleague deletes a company
// that her open windows name.
class WindowsNamingADeletedCompany : public FormOfADeletedRecord
{
protected:
    WindowsNamingADeletedCompany() { modules = {QStringLiteral("zqContacts"), QStringLiteral("zqMemo")}; }

    // A new account of the first user (kind 3: a company, 2: a person), in
    // his team, unlocked; its rID.
    std::int64_t NewAccount(int kind, const std::string& name)
    {
        CDynDatabase& f = host->Facade();
        const std::int64_t rID = f.m_tabRegistration.GenerateRegID(f.m_database, 104, kind, 1021);
        host->Execute("INSERT INTO ACCOUNT (REG_ID, NAME) VALUES (" + N(rID) + ", '" + name + "')");
        host->Execute("UPDATE REGISTRATION SET OWNERG = " + N(Team) + " WHERE ID = " + N(rID));
        UpdateCacheNow(f);
        return rID;
    }

    std::string Query(const std::string& sql) const { return host->Scratch().attach().queryValue(sql); }
};

// Her note's window names a company, in its Relation list and as its
// reminder's Responsible, when a colleague (Ben, in her team, or the
// administrator) deletes the company: within moments both fields drop it,
// as her lists do, whether the stored note named it or she chose it in the
// window and has not saved yet. Her save then stores what the fields show,
// the note without the company and the text she typed, and asks nothing:
// the link that went with the company changed nothing of her note, whoever
// deleted it.
TEST_F(WindowsNamingADeletedCompany, ARelationFieldDropsACompanyAColleagueDeleted)
{
    constexpr int IdRemind = 11003, IdOthers = 11044, IdResponsible = 11047;
    const QString typed = QStringLiteral("Typed before it went");
    // The administrator's program (the scratch database's is SYSDBA).
    const auto chief = logins->Connect(QStringLiteral("SYSDBA"), QString::fromStdString(zq::test::serverAdminPassword()));
    ASSERT_TRUE(chief);
    for (const auto& [deleter, who] : {std::pair<CDynDatabase*, const char*> {ben.get(), "Ben"},
                                       {chief.get(), "the administrator"}})
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(std::string(stored ? "named by the stored note" : "chosen in her window, not saved yet")
                     + ", deleted by " + who);
        const std::int64_t company = NewAccount(3, "Gone Co");
        const std::int64_t note = NewNote();
        if (stored) {
            host->Execute("INSERT INTO OBJECT_RELATION2 (REG_ID, LINK_REG_ID, REL_INDEX) VALUES (" + N(note) + ", "
                          + N(company) + ", 10301)");
            host->Execute("UPDATE NOTE SET SET0 = 2, REMIND_DATE = '2024-03-01', REMIND_RESPONSIBLE = (SELECT ID FROM "
                          "ACCOUNT WHERE REG_ID = " + N(company) + ") WHERE REG_ID = " + N(note));
            UpdateCacheNow(host->Facade());
        }
        ASSERT_NE(OpenAndType(note, typed), nullptr);
        auto* others = qobject_cast<CRelListCtrl*>(zq::win::dlgItem(form, IdOthers));
        auto* responsible = qobject_cast<CRecordLinkCtrl*>(zq::win::dlgItem(form, IdResponsible));
        auto* remind = qobject_cast<QCheckBox*>(zq::win::dlgItem(form, IdRemind));
        ASSERT_TRUE(others && responsible && remind);
        if (!stored) {
            remind->click();
            responsible->SelectRecord(company);
            ZqIDList chosen;
            chosen.Add(company);
            others->AddLinks(chosen);
        }
        ASSERT_GE(others->FindItem(company), 0);
        ASSERT_EQ(responsible->GetItemKey(0), company);

        host->Answers().Clear();
        ASSERT_NO_FATAL_FAILURE(Deletes(*deleter, company));
        EXPECT_TRUE(zq::test::WaitFor([&] { return others->count() == 0 && responsible->count() == 0; }, 30000))
            << "the fields still show the company";
        EXPECT_EQ(responsible->m_rID, 0);
        EXPECT_EQ(host->Answers().Count(), 0) << host->Answers().LastText().toStdString();

        ASSERT_TRUE(form->IsModified());
        form->onCommand(zq::frames::CmdSave);
        QStringList shown;
        for (const zq::RecordedMessage& m : host->Answers().Messages())
            shown << m.caption + QStringLiteral(": ") + m.text.section(u'\n', 0, 0);
        EXPECT_EQ(shown.size(), 0) << shown.join(QStringLiteral(" | ")).toStdString();
        EXPECT_FALSE(form->IsModified());
        EXPECT_EQ(Query("SELECT SUBJECT || ':' || COALESCE(REMIND_RESPONSIBLE, 0) FROM NOTE WHERE REG_ID = " + N(note)),
                  typed.toStdString() + ":0");
        EXPECT_EQ(Query("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REG_ID = " + N(note)), "0");
        window->close();
        zq::test::HandlePending();
    }
}

// Her note's window names a company as its reminder's Responsible and in
// its Relation list; a notice of the company comes, then she saves what she
// typed. While a colleague's open transaction reserves the tables (through
// plain SQL, for protected write) her program still reads them: the fields
// keep the company, the save waits for him, then says that the note is in
// use by another connection's unfinished work, once; after he ends, her
// save stores the text with the company. When her connection is ended
// (what a lost connection is to her program), the reads fail: the fields
// keep the company all the same, the save says that the connection was
// ended, once, and nothing of the note's links is lost.
TEST_F(WindowsNamingADeletedCompany, RelationFieldsKeepTheirRecordWhenItsReadIsHeldOrFails)
{
    constexpr int IdOthers = 11044, IdResponsible = 11047;
    const QString typed = QStringLiteral("Typed while held");
    enum class Case { ColleagueReservesTables, ConnectionEnded };
    // Ended last: her program reads and saves nothing more after it.
    for (const Case c : {Case::ColleagueReservesTables, Case::ConnectionEnded}) {
        const bool ended = c == Case::ConnectionEnded;
        SCOPED_TRACE(ended ? "her connection ended" : "a colleague reserves the tables");
        const std::int64_t company = NewAccount(3, "Held Co");
        const std::int64_t note = NewNote();
        host->Execute("INSERT INTO OBJECT_RELATION2 (REG_ID, LINK_REG_ID, REL_INDEX) VALUES (" + N(note) + ", "
                      + N(company) + ", 10301)");
        host->Execute("UPDATE NOTE SET SET0 = 2, REMIND_DATE = '2024-03-01', REMIND_RESPONSIBLE = (SELECT ID FROM "
                      "ACCOUNT WHERE REG_ID = " + N(company) + ") WHERE REG_ID = " + N(note));
        UpdateCacheNow(host->Facade());
        const std::string companyRow = Query("SELECT ID FROM ACCOUNT WHERE REG_ID = " + N(company));
        const std::string linksOfNote = "SELECT COUNT(*) || ':' || (SELECT COALESCE(REMIND_RESPONSIBLE, 0) FROM NOTE "
                                        "WHERE REG_ID = " + N(note) + ") FROM OBJECT_RELATION2 WHERE REG_ID = " + N(note)
                                        + " AND LINK_REG_ID = " + N(company);
        ASSERT_NE(OpenAndType(note, typed), nullptr);
        auto* others = qobject_cast<CRelListCtrl*>(zq::win::dlgItem(form, IdOthers));
        auto* responsible = qobject_cast<CRecordLinkCtrl*>(zq::win::dlgItem(form, IdResponsible));
        ASSERT_TRUE(others && responsible);
        ASSERT_GE(others->FindItem(company), 0);
        ASSERT_EQ(responsible->m_rID, company);

        std::unique_ptr<zq::test::TableReservation> hold;
        if (ended) {
            host->EndConnection();
        } else {
            zq::fb::Target colleague = host->Scratch().target();
            colleague.user = benLogin.toStdString();
            colleague.password = password.toStdString();
            hold = std::make_unique<zq::test::TableReservation>(
                colleague, "SET TRANSACTION READ COMMITTED RESERVING REGISTRATION, NOTE, ACCOUNT, OBJECT_RELATION2 "
                           "FOR PROTECTED WRITE");
            ASSERT_TRUE(hold->Held()) << hold->Error();
        }

        host->Answers().Clear();
        host->Answers().SetAnswer(IDOK);
        zq::host::views::Notifier().Queue(company);
        EXPECT_TRUE(zq::test::WaitFor([] { return zq::host::views::Notifier().PendingCount() == 0; }));
        zq::test::HandlePending();
        EXPECT_EQ(responsible->m_rID, company) << "the field dropped the company";
        EXPECT_EQ(responsible->GetItemKey(0), company);
        EXPECT_GE(others->FindItem(company), 0) << "the list dropped the company";
        EXPECT_EQ(host->Answers().Count(), 0) << "the notice said: " << host->Answers().LastText().toStdString();

        form->onCommand(zq::frames::CmdSave);
        QStringList shown;
        for (const zq::RecordedMessage& m : host->Answers().Messages())
            shown << m.text;
        ASSERT_EQ(shown.size(), 1) << shown.join(QStringLiteral(" | ")).toStdString();
        if (ended)
            EXPECT_EQ(shown.front().section(u'\n', 0, 0),
                      zq::test::ConnectionEndedWords());
        else
            EXPECT_EQ(shown.front(), zq::db::HeldUpWriteText(QString::fromStdString(
                                         Query("SELECT TRIM(REG_ID) FROM REGISTRATION WHERE ID = " + N(note)))));
        EXPECT_TRUE(form->IsModified()) << "what she typed stays to be saved";
        EXPECT_EQ(responsible->m_rID, company);
        EXPECT_EQ(Query(linksOfNote), "1:" + companyRow) << "a link was lost";
        EXPECT_EQ(Query("SELECT SUBJECT FROM NOTE WHERE REG_ID = " + N(note)), "plain");
        if (ended) {
            // Her Refresh, its question answered OK, reads nothing either: it
            // says so, once, and the window stays with what she typed (a
            // record read that failed is no record gone).
            host->Facade().m_tabRegistration.ForgetRow(note);
            host->Answers().Clear();
            form->onCommand(zq::frames::CmdRefresh);
            zq::test::HandlePending();
            shown.clear();
            for (const zq::RecordedMessage& m : host->Answers().Messages())
                if (!m.text.startsWith(QStringLiteral("Changes will be lost")))
                    shown << m.text;
            ASSERT_EQ(shown.size(), 1) << shown.join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(shown.front().section(u'\n', 0, 0),
                      zq::test::ConnectionEndedWords());
            ASSERT_TRUE(window) << "the window closed";
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(form->IsModified());
            auto* subject = qobject_cast<QLineEdit*>(zq::win::dlgItem(form, IdSubject));
            ASSERT_NE(subject, nullptr);
            EXPECT_EQ(subject->text(), typed);
            form->SetModified(0, true, true);
            break;
        }

        hold->End();
        host->Answers().Clear();
        form->onCommand(zq::frames::CmdSave);
        EXPECT_EQ(host->Answers().Count(), 0) << host->Answers().LastText().toStdString();
        EXPECT_FALSE(form->IsModified());
        EXPECT_EQ(Query(linksOfNote), "1:" + companyRow) << "a link was lost";
        EXPECT_EQ(Query("SELECT SUBJECT FROM NOTE WHERE REG_ID = " + N(note)), typed.toStdString());
        window->close();
        zq::test::HandlePending();
    }
}

// Her company's window, its Accounts page with a member's relation note
// being typed in its cell, when a colleague deletes the company: her
// program says "This record no longer exists !" and the window stays with
// the note in the cell; Enter there says it again, stores nothing and
// keeps the note in its cell to be copied.
TEST_F(WindowsNamingADeletedCompany, ANoteTypedInTheWindowOfACompanyAColleagueDeletedStaysAndSaysSo)
{
    constexpr int AccountsPage = 41507;
    constexpr int NoteColumn = 8;  // "Relation note" of the account lists
    const QString gone = QStringLiteral("This record no longer exists !");
    const std::int64_t company = NewAccount(3, "Gone Co");
    const std::int64_t member = NewAccount(2, "Lee");
    host->Execute("INSERT INTO OBJECT_RELATION2 (REG_ID, LINK_REG_ID, REL_INDEX, TEXT) VALUES (" + N(company) + ", "
                  + N(member) + ", 10405, 'Buyer')");
    const std::int64_t memberRow = std::stoll(Query("SELECT ID FROM ACCOUNT WHERE REG_ID = " + N(member)));
    UpdateCacheNow(host->Facade());

    QWidget* page = zq::test::OpenRecordView(*host, company, QStringLiteral("accountsPage"), AccountsPage);
    ASSERT_NE(page, nullptr);
    window = page->window();
    form = window->findChild<CRecordFormView*>();
    auto* list = page->findChild<CExtGrid*>();
    ASSERT_TRUE(list && zq::test::WaitFor([&] { return list->Data().FindRow(memberRow) >= 0; }));
    const auto editing = [&] {
        auto* line = qobject_cast<QLineEdit*>(list->Editor());
        return line ? line->text() : QStringLiteral("(none)");
    };
    ASSERT_TRUE(zq::test::ClickCell(*list, list->Data().FindRow(memberRow), NoteColumn));
    zq::test::PressKey(Qt::Key_A, Qt::ControlModifier);
    zq::test::TypeKeys(QStringLiteral("Seller"));
    ASSERT_EQ(editing(), QStringLiteral("Seller"));

    host->Answers().Clear();
    ASSERT_NO_FATAL_FAILURE(BenDeletes(company));
    EXPECT_TRUE(zq::test::WaitFor([&] { return host->Answers().Count() > 0; }, 30000)) << "the program heard nothing";
    // Every notice of the deletion delivered, and a later one of the same
    // deletion (the refresh hears of its other rows at its next pass): said
    // once in the window.
    UpdateCacheNow(host->Facade());
    EXPECT_TRUE(zq::test::WaitFor([] { return zq::host::views::Notifier().PendingCount() == 0; }));
    s_RecordChange later;
    later.local = 0;
    later.registration.ID = company;
    zq::win::sendMsg(form, zq::win::WM_RECORD_CHANGED, reinterpret_cast<zq::win::WPARAM>(&later), 0);
    zq::test::HandlePending();
    ASSERT_EQ(host->Answers().Count(), 1) << host->Answers().LastText().toStdString();
    EXPECT_EQ(host->Answers().LastText(), gone);
    ASSERT_TRUE(window && window->isVisible()) << "what she typed stays";
    EXPECT_EQ(editing(), QStringLiteral("Seller"));

    host->Answers().Clear();
    ASSERT_NE(list->Editor(), nullptr);
    QTest::keyClick(list->Editor(), Qt::Key_Return);
    zq::test::HandlePending();
    ASSERT_EQ(host->Answers().Count(), 1) << host->Answers().LastText().toStdString();
    EXPECT_TRUE(host->Answers().LastText().startsWith(gone)) << host->Answers().LastText().toStdString();
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_EQ(editing(), QStringLiteral("Seller")) << "the note stays in its cell";
    EXPECT_EQ(Query("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REG_ID = " + N(company)), "0");

    // Closing the window drops the note on her word.
    host->Answers().Clear();
    host->Answers().SetAnswer(IDOK);
    window->close();
    zq::test::HandlePending();
    EXPECT_TRUE(!window || !window->isVisible());
}

// Her note's window, where she typed, after Ben changed the note: she
// closes it, answers Yes to saving, and chooses to reload his change (her
// changes lost); while that question is open the note goes (Ben deletes it)
// or her connection ends. The close ends as every reload that fails does:
// the note gone, "This record no longer exists !" is said once (the notices
// of the deletion coming after say nothing) and the window closes, its
// layout kept; not read, why is said once and the window stays with what
// she typed, its layout kept when she then closes it without saving.
TEST_F(FormOfADeletedRecord, ACloseWhoseReloadFailsEndsAsEveryFailedReloadDoes)
{
    const QString typed = QStringLiteral("Typed before the close");
    const QString gone = QStringLiteral("This record no longer exists !");
    const auto sizeText = [](int width, int height) { return std::to_string(width) + "x" + std::to_string(height); };
    // The window's size as the layout keeps it ("left;top;right;bottom").
    const auto keptSize = [&](const QString& section) {
        QString place;
        CIniFile(host->GuiIni()).GetString(QStringLiteral("RECORD_OPENPOS"), place, section);
        const QStringList edges = place.split(u';');
        if (edges.size() != 4)
            return std::string("(none)");
        return sizeText(edges[2].toInt() - edges[0].toInt(), edges[3].toInt() - edges[1].toInt());
    };
    enum class Case { Deleted, ConnectionEnded };
    // Ended last: her program reads nothing more after it.
    for (const Case c : {Case::Deleted, Case::ConnectionEnded}) {
        const bool deleted = c == Case::Deleted;
        SCOPED_TRACE(deleted ? "the note deleted" : "her connection ended");
        const std::int64_t note = NewNote();
        QLineEdit* subject = OpenAndType(note, typed);
        ASSERT_NE(subject, nullptr);
        auto* frame = qobject_cast<CRecordSplitFrame*>(window.data());
        ASSERT_NE(frame, nullptr);
        const QString section = frame->LayoutSection();
        // She gave the window a size of her own, as dragging its edge does.
        const QSize size = frame->size() + (deleted ? QSize(37, 23) : QSize(41, 29));
        frame->resize(size);
        ASSERT_TRUE(zq::test::WaitFor([&] { return frame->size() == size; }));
        ASSERT_TRUE(ben->m_database.ExecuteSQL(
            QStringLiteral("UPDATE NOTE SET REMIND_TEXT = 'his' WHERE REG_ID = %1").arg(note)));

        bool asked = false;
        zq::test::whenModal([&](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (!box)
                return;
            asked = box->windowTitle() == QStringLiteral("Record changed");
            if (deleted)
                BenDeletes(note);
            else
                host->EndConnection();
            box->button(QMessageBox::Yes)->click();
        });
        host->Answers().Clear();
        host->Answers().SetAnswer(0);  // the question about his change is shown
        host->Answers().SetAnswerFor(QStringLiteral("Data changed"), IDYES);
        host->Answers().SetAnswerFor(QString(), IDOK);
        window->close();
        host->Answers().SetAnswerFor(QString(), 0);
        host->Answers().SetAnswerFor(QStringLiteral("Data changed"), 0);
        host->Answers().SetAnswer(IDOK);
        ASSERT_TRUE(asked) << "the reload was not asked for";
        zq::test::HandlePending();
        if (deleted) {
            // The notices of the deletion reach the program's windows.
            UpdateCacheNow(host->Facade());
            EXPECT_TRUE(zq::test::WaitFor([] { return zq::host::views::Notifier().PendingCount() == 0; }));
            zq::test::HandlePending();
        }
        QStringList said;
        for (const zq::RecordedMessage& m : host->Answers().Messages())
            if (m.caption.isEmpty())
                said << m.text.section(u'\n', 0, 0);
        ASSERT_EQ(said.size(), 1) << said.join(QStringLiteral(" | ")).toStdString();
        if (deleted) {
            EXPECT_EQ(said.front(), gone);
            EXPECT_TRUE(zq::test::WaitFor([&] { return window.isNull(); })) << "the window stays";
            EXPECT_EQ(keptSize(section), sizeText(size.width(), size.height())) << "its layout was not kept";
            continue;
        }
        EXPECT_EQ(said.front(), zq::test::ConnectionEndedWords());
        ASSERT_TRUE(window && window->isVisible()) << "the window closed";
        ASSERT_TRUE(form && form->IsModified());
        EXPECT_EQ(subject->text(), typed);
        EXPECT_EQ(host->Scratch().attach().queryValue("SELECT SUBJECT || '|' || REMIND_TEXT FROM NOTE WHERE REG_ID = "
                                                      + N(note)),
                  "plain|his");
        // She closes it without saving.
        host->Answers().SetAnswerFor(QStringLiteral("Data changed"), IDNO);
        window->close();
        host->Answers().SetAnswerFor(QStringLiteral("Data changed"), 0);
        EXPECT_TRUE(zq::test::WaitFor([&] { return window.isNull(); })) << "the window stays";
        EXPECT_EQ(keptSize(section), sizeText(size.width(), size.height())) << "its layout was not kept";
    }
}

} // namespace
