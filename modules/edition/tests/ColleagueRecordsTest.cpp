// Colleagues' records in the program's record windows on the server, each
// user logged in with a login of his own made the program's way (ANNA and
// BERT, and CHIEF, the database's administrator), so that the database's
// own rule judges every write:
// - a change typed into a note, then Ctrl+U ("Set permissions") and Ctrl+S
//   in the same window: the save takes the owner and lock just chosen (the
//   administrator takes over Anna's locked note; Anna unlocks her own, or
//   hands it to Bert locked after the save), and what the new state still
//   refuses is refused with its reason, nothing written;
// - Bert's Ctrl+U and Lock in Anna's note, which is neither his nor his
//   group's: refused, saying which right he lacks and whose note it is,
//   nothing written;
// - Anna's New > Note on the Notes page of Bert's company: the note is hers
//   and linked to his company, as the database's link rule allows;
// - Anna's new files and folders: on the Files page of Bert's company they
//   are hers and attached to it (the link starts from the new record); in
//   Bert's folders, whose links to their content start from the folder, they
//   are refused, saying which right she lacks, and nothing is written.
#include "ServerLogins.h"

#include "platform/qtlayer/CommandRouting.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "tests/support/GridCells.h"
#include "tests/support/ModuleTestHost.h"
#include "tests/support/RecordWindows.h"
#include "tests/support/RefusalTable.h"
#include "ui/CExtCombo.h"
#include "ui/frames/CRecordFormView.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QToolBar>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr std::int64_t Chief = 97101, Anna = 97102, Bert = 97103, Sales = 97150;
constexpr std::int64_t NoteRecord = 97201;  // its NOTE row is NoteRecord + 1
constexpr std::int64_t Company = 97211;     // Bert Co; its ACCOUNT row is Company + 1
constexpr int Subject = 11036;              // the note form's subject
constexpr int OwnerList = 1759, LockAfterSave = 1745;  // of "Set permissions"
constexpr int NotesPage = 37516, NewNote = 37510;
constexpr std::int64_t NoteLink = 10301;
constexpr std::int64_t Folder = 97221, SalesFolder = 97231;  // Bert's; their JFILE3 rows are + 1
constexpr int FilesPage = 38002, StoreFiles = 38003, NewFolder = 38004;
constexpr std::int64_t AttachedLink = 10101;

std::string N(std::int64_t v) { return std::to_string(v); }

class ColleagueRecords : public zq::editiontest::ServerSuite
{
protected:
    void SetUp() override
    {
        ZQ_REQUIRE_SERVER();
        m_logins = std::make_unique<zq::editiontest::ServerLogins>(*s_scratch);
        m_password = QStringLiteral("pw%1").arg(QRandomGenerator::global()->bounded(1000, 9999));
        // A login is granted the procedures of the administrator of its time:
        // the users' logins are made before CHIEF becomes the administrator.
        auto s = s_scratch->attach();
        m_administrator = s.queryValue("SELECT \"VALUE\" FROM AOPTION WHERE NAME = 'DBADMIN'");
        m_login[Anna] = m_logins->MakeLogin(QStringLiteral("ZQANNA"), m_password);
        m_login[Bert] = m_logins->MakeLogin(QStringLiteral("ZQBERT"), m_password);
        m_login[Chief] = m_logins->MakeAdministrator(QStringLiteral("ZQCHIEF"), m_password);
        m_dbid = s.queryValue("SELECT TRIM(\"VALUE\") FROM AOPTION WHERE NAME = 'DBID'");
        for (const std::int64_t user : {Chief, Anna, Bert})
            s.execute("UPDATE OR INSERT INTO AUSER (ID, NAME, \"TYPE\", ABASE, UMASK) VALUES (" + N(user) + ", '"
                      + m_login[user].toStdString() + "', 0, " + m_dbid + ", 1) MATCHING (ID)");
        s.execute("UPDATE OR INSERT INTO AGROUP (ID, NAME) VALUES (" + N(Sales) + ", 'ZQSALES') MATCHING (ID)");
        s.execute("UPDATE OR INSERT INTO AUSER_GROUP (ID, AGROUP, AUSER) VALUES (" + N(Sales + 1) + ", " + N(Sales)
                  + ", " + N(Anna) + ") MATCHING (ID)");
    }

    void TearDown() override
    {
        m_host.reset();
        m_logins.reset();
        if (!m_administrator.empty())
            s_scratch->attach().execute("UPDATE AOPTION SET \"VALUE\" = '" + m_administrator
                                        + "' WHERE NAME = 'DBADMIN'");
    }

    // The program of the user, with the address book and the notes.
    void LogIn(std::int64_t user)
    {
        m_host.reset();
        zq::test::ModuleHostOptions options;
        options.modules = {QStringLiteral("zqContacts"), QStringLiteral("zqMemo"), QStringLiteral("zqDocs")};
        options.connectTo = zq::editiontest::ConnectString(*s_scratch, m_login[user], m_password);
        m_host = std::make_unique<zq::test::ModuleTestHost>(options);
        ASSERT_TRUE(m_host->Start()) << m_host->Error().toStdString();
        ASSERT_EQ(m_host->Facade().m_currentUserID, user);
    }

    // A registration written by the administrator's session (the rule does
    // not hold him), and its data row.
    void Register(std::int64_t rID, const char* table, int oid, int otype, std::int64_t owner, std::int64_t group,
                  int umask, const std::string& row)
    {
        auto s = s_scratch->attach();
        s.execute("DELETE FROM OBJECT_RELATION2 WHERE REG_ID = " + N(rID) + " OR LINK_REG_ID = " + N(rID));
        s.execute("DELETE FROM " + std::string(table) + " WHERE ID = " + N(rID + 1));
        s.execute("UPDATE OR INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, "
                  "CREATOR, OWNERU, OWNERG, UMASK, \"TYPE\") VALUES (" + N(rID) + ", '" + N(1000000000 + rID) + "', '"
                  + table + "', 1021, " + m_dbid + ", " + N(otype) + ", " + N(oid) + ", " + N(owner) + ", "
                  + N(owner) + ", " + N(group) + ", " + N(umask) + ", 0) MATCHING (ID)");
        s.execute(row);
    }

    std::string Stored(const std::string& sql) const { return s_scratch->attach().queryValue(sql); }

    std::unique_ptr<zq::editiontest::ServerLogins> m_logins;
    QString m_password;
    std::map<std::int64_t, QString> m_login;
    std::string m_dbid;
    std::string m_administrator;  // before CHIEF, put back after the test
    std::unique_ptr<zq::test::ModuleTestHost> m_host;
};

TEST_F(ColleagueRecords, ASaveAfterChangeOwnerInTheSameWindowTakesTheNewOwnerAndLock)
{
    struct Case {
        const char* what;
        std::int64_t user;   // who is logged in
        int umask;           // the note's lock as stored: Anna's, in SALES
        std::int64_t owner;  // chosen in "Set permissions"
        bool lockAfterSave;
        const char* refusal;  // null: saved
    };
    const Case cases[] = {
        {"the administrator takes over a colleague's locked note", Chief, 0, Chief, false, nullptr},
        {"the owner unlocks her own locked note", Anna, 0, Anna, false, nullptr},
        {"the owner hands her note to a colleague, locked after the save", Anna, 1, Bert, true, nullptr},
        {"the administrator takes it over but leaves it locked", Chief, 0, Chief, true,
         "The record is locked. The changes are not saved. It is owned by the user "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Register(NoteRecord, "NOTE", 103, 1, Anna, Sales, c.umask,
                 "INSERT INTO NOTE (ID, REG_ID, SUBJECT, \"DATE\") VALUES (" + N(NoteRecord + 1) + ", " + N(NoteRecord)
                     + ", 'Prices', '2026-03-02 09:00')");
        ASSERT_NO_FATAL_FAILURE(LogIn(c.user));
        QPointer<CRecordFormView> form = zq::test::OpenRecordView<CRecordFormView>(*m_host, NoteRecord,
                                                                                  QStringLiteral("noteForm"));
        ASSERT_NE(form, nullptr);
        auto* subject = qobject_cast<QLineEdit*>(zq::win::dlgItem(form, Subject));
        ASSERT_NE(subject, nullptr);
        ASSERT_TRUE(zq::test::MakeActive(form->window()));

        // The change typed, then Ctrl+U: the owner chosen, the lock ticked or not.
        subject->setFocus();
        subject->selectAll();
        zq::test::TypeKeys(QStringLiteral("New prices"));
        ASSERT_TRUE(form->IsDataModified());
        bool chosen = false;
        zq::test::whenModal([&](QDialog* dialog) {
            auto* owners = qobject_cast<CExtCombo*>(zq::win::dlgItem(dialog, OwnerList));
            auto* lock = qobject_cast<QCheckBox*>(zq::win::dlgItem(dialog, LockAfterSave));
            if (!owners || !lock || !owners->SelectItem(c.owner))
                return;
            if (lock->isChecked() != c.lockAfterSave)
                lock->click();
            chosen = zq::test::pressAccept(dialog);
        });
        zq::test::PressKey(Qt::Key_U, Qt::ControlModifier);
        ASSERT_TRUE(zq::test::WaitFor([&] { return chosen; }));
        ASSERT_TRUE(form->IsRegistrationModified());

        // Back in the window, as the user is once the dialog closed.
        ASSERT_TRUE(zq::test::MakeActive(form->window()));
        m_host->Answers().Clear();
        zq::test::PressKey(Qt::Key_S, Qt::ControlModifier);
        zq::test::HandlePending();
        const std::string shown = m_host->Answers().LastText().toStdString();
        const std::string note = "SELECT SUBJECT FROM NOTE WHERE ID = " + N(NoteRecord + 1);
        const std::string owner = "SELECT OWNERU FROM REGISTRATION WHERE ID = " + N(NoteRecord);
        const std::string lock = "SELECT UMASK FROM REGISTRATION WHERE ID = " + N(NoteRecord);
        if (!c.refusal) {
            EXPECT_EQ(m_host->Answers().Count(), 0) << shown;
            EXPECT_EQ(Stored(note), "New prices");
            EXPECT_EQ(Stored(owner), N(c.owner));
            EXPECT_EQ(Stored(lock), c.lockAfterSave ? "0" : "1");
            ASSERT_NE(form, nullptr);
            EXPECT_FALSE(form->IsModified());
            EXPECT_EQ(form->Registration().OWNERU, c.owner) << "the window shows the record as saved";
        } else {
            EXPECT_NE(shown.find(c.refusal), std::string::npos) << shown;
            EXPECT_NE(shown.find("user " + m_login[c.owner].toStdString()), std::string::npos)
                << "names the owner the save would leave: " << shown;
            EXPECT_EQ(Stored(note), "Prices");
            EXPECT_EQ(Stored(owner), N(Anna));
            EXPECT_EQ(Stored(lock), N(c.umask));
            ASSERT_NE(form, nullptr);
            EXPECT_TRUE(form->IsDataModified() && form->IsRegistrationModified()) << "the window keeps both changes";
            EXPECT_EQ(subject->text(), QStringLiteral("New prices"));
            form->SetModified(0, true, true);
        }
        m_host.reset();
    }
}

// Bert, in none of her groups, on Anna's note in its record window: Ctrl+U
// ("Set permissions") and the Lock button are refused, saying which right
// he lacks and whose note it is; no dialog opens and nothing is written.
TEST_F(ColleagueRecords, ChangeOwnerAndLockOfAColleaguesNoteSayWhichRightIsMissingAndWhoseItIs)
{
    Register(NoteRecord, "NOTE", 103, 1, Anna, Sales, 1,
             "INSERT INTO NOTE (ID, REG_ID, SUBJECT, \"DATE\") VALUES (" + N(NoteRecord + 1) + ", " + N(NoteRecord)
                 + ", 'Prices', '2026-03-02 09:00')");
    ASSERT_NO_FATAL_FAILURE(LogIn(Bert));
    QPointer<CRecordFormView> form = zq::test::OpenRecordView<CRecordFormView>(*m_host, NoteRecord,
                                                                              QStringLiteral("noteForm"));
    ASSERT_NE(form, nullptr);
    const QString refusal = QStringLiteral("ERROR: Access denied. You may not change the owner or the lock of this "
                                           "record. It is owned by the user %1 and the group ZQSALES; you are "
                                           "neither its owner nor a member of its group.")
                                .arg(m_login[Anna]);
    const std::string stored = "SELECT OWNERU || ':' || OWNERG || ':' || UMASK || ':' || DATA_VERSION FROM REGISTRATION "
                               "WHERE ID = " + N(NoteRecord);
    const std::string before = Stored(stored);
    const struct {
        const char* what;
        std::function<void()> press;
    } commands[] = {
        {"Ctrl+U", [] { zq::test::PressKey(Qt::Key_U, Qt::ControlModifier); }},
        {"the Lock button",
         [&] {
             QAction* lock = nullptr;
             for (QToolBar* bar : form->window()->findChildren<QToolBar*>())
                 for (QAction* a : bar->actions())
                     lock = a->text() == QStringLiteral("Lock") ? a : lock;
             ASSERT_NE(lock, nullptr);
             lock->trigger();
         }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(zq::test::MakeActive(form->window()));
        m_host->Answers().Clear();
        // A dialog that opened instead would be named and closed by the test process.
        c.press();
        zq::test::HandlePending();
        EXPECT_EQ(m_host->Answers().Count(), 1);
        EXPECT_EQ(m_host->Answers().LastText(), refusal);
        EXPECT_EQ(Stored(stored), before);
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->IsModified());
    }
}

TEST_F(ColleagueRecords, ANewNoteOnAColleaguesCompanyPageIsSavedAndLinkedToHisCompany)
{
    Register(Company, "ACCOUNT", 104, 3, Bert, 0, 1,
             "INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (" + N(Company + 1) + ", " + N(Company) + ", 'Bert Co')");
    ASSERT_NO_FATAL_FAILURE(LogIn(Anna));
    QWidget* page = zq::test::OpenRecordView(*m_host, Company, QStringLiteral("relatedNotes"), NotesPage);
    auto* notes = dynamic_cast<zq::win::CmdTarget*>(page);
    ASSERT_NE(notes, nullptr);
    zq::win::CmdState state;
    ASSERT_TRUE(notes->onCommandState(NewNote, state));
    ASSERT_TRUE(state.enabled) << "New > Note is offered on his company's page";

    m_host->Answers().Clear();
    EXPECT_TRUE(notes->onCommand(NewNote));
    zq::test::HandlePending();
    EXPECT_EQ(m_host->Answers().Count(), 0) << m_host->Answers().LastText().toStdString();
    // Her new note, linked to his company.
    const std::string linked = "FROM OBJECT_RELATION2 l JOIN REGISTRATION r ON r.ID = l.REG_ID WHERE l.LINK_REG_ID = "
                               + N(Company) + " AND l.REL_INDEX = " + N(NoteLink) + " AND r.OID = 103";
    EXPECT_EQ(Stored("SELECT COUNT(*) " + linked), "1");
    EXPECT_EQ(Stored("SELECT MIN(r.OWNERU) || ':' || MIN(r.CREATOR) " + linked), N(Anna) + ":" + N(Anna));
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM NOTE WHERE REG_ID = (SELECT MIN(l.REG_ID) " + linked + ")"), "1");
    // His company is as it was.
    EXPECT_EQ(Stored("SELECT OWNERU || ':' || UMASK FROM REGISTRATION WHERE ID = " + N(Company)), N(Bert) + ":1");
}

TEST_F(ColleagueRecords, NewFilesAreHersOnHisCompanyAndHisFoldersSayWhichRightSheLacks)
{
    Register(Company, "ACCOUNT", 104, 3, Bert, 0, 1,
             "INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (" + N(Company + 1) + ", " + N(Company) + ", 'Bert Co')");
    Register(Folder, "JFILE3", 101, 2, Bert, 0, 1,
             "INSERT INTO JFILE3 (ID, REG_ID, NAME) VALUES (" + N(Folder + 1) + ", " + N(Folder) + ", 'Offers')");
    Register(SalesFolder, "JFILE3", 101, 2, Bert, Sales, 0,
             "INSERT INTO JFILE3 (ID, REG_ID, NAME) VALUES (" + N(SalesFolder + 1) + ", " + N(SalesFolder)
                 + ", 'Sales')");
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString file = work.filePath(QStringLiteral("offer.txt"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("offer");
    }
    const std::string bert = "It is owned by the user " + m_login[Bert].toStdString();
    struct Case {
        const char* what;
        std::int64_t record;  // whose Files page
        int command;
        std::string refusal;  // empty: made, hers, attached to the record
    };
    const Case cases[] = {
        {"a file on his company's page", Company, StoreFiles, {}},
        {"a folder on his company's page", Company, NewFolder, {}},
        {"a file in his folder", Folder, StoreFiles,
         "You may not change this record. " + bert + "; you are neither its owner nor a member of its group."},
        {"a folder in his folder", Folder, NewFolder,
         "You may not change this record. " + bert + "; you are neither its owner nor a member of its group."},
        {"a folder in the locked folder of her group", SalesFolder, NewFolder,
         "The record is locked. " + bert + " and the group ZQSALES; the owner, a member of the owner group or the "
             "database administrator can unlock it"},
    };
    ASSERT_NO_FATAL_FAILURE(LogIn(Anna));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string documents = "SELECT COUNT(*) FROM JFILE3";
        const std::string links = "SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REG_ID = " + N(c.record)
                                  + " OR LINK_REG_ID = " + N(c.record);
        const std::string documentsBefore = Stored(documents), linksBefore = Stored(links);
        QWidget* page = zq::test::OpenRecordView(*m_host, c.record, QStringLiteral("relatedFiles"), FilesPage);
        auto* files = dynamic_cast<zq::win::CmdTarget*>(page);
        ASSERT_NE(files, nullptr);
        zq::win::CmdState state;
        ASSERT_TRUE(files->onCommandState(c.command, state));
        ASSERT_TRUE(state.enabled) << "offered on his record's page";

        m_host->Answers().Clear();
        if (c.command == StoreFiles) {
            zq::test::whenModal([&](QDialog* dialog) {
                if (auto* picker = qobject_cast<QFileDialog*>(dialog)) {
                    picker->selectFile(file);
                    static_cast<QDialog*>(picker)->accept();
                }
            });
        }
        EXPECT_TRUE(files->onCommand(c.command));
        zq::test::HandlePending();
        const std::string shown = m_host->Answers().LastText().toStdString();
        if (c.refusal.empty()) {
            EXPECT_EQ(m_host->Answers().Count(), 0) << shown;
            const std::string attached = "FROM OBJECT_RELATION2 l JOIN REGISTRATION r ON r.ID = l.REG_ID JOIN JFILE3 f "
                                         "ON f.REG_ID = r.ID WHERE l.LINK_REG_ID = " + N(c.record)
                                         + " AND l.REL_INDEX = " + N(AttachedLink) + " AND r.OTYPE = "
                                         + (c.command == StoreFiles ? "1" : "2");
            EXPECT_EQ(Stored("SELECT COUNT(*) " + attached), "1");
            EXPECT_EQ(Stored("SELECT MIN(r.OWNERU) || ':' || MIN(r.CREATOR) " + attached), N(Anna) + ":" + N(Anna));
            if (c.command == StoreFiles)
                EXPECT_EQ(Stored("SELECT MIN(f.\"SIZE\") " + attached), "5");
        } else {
            EXPECT_NE(shown.find(c.refusal), std::string::npos) << shown;
            EXPECT_EQ(Stored(documents), documentsBefore);
            EXPECT_EQ(Stored(links), linksBefore);
        }
        // His record is as it was.
        EXPECT_EQ(Stored("SELECT OWNERU FROM REGISTRATION WHERE ID = " + N(c.record)), N(Bert));
        zq::test::CloseRecordWindows(*m_host);
    }
}

} // namespace
