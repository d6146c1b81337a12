// Owner, group and lock status: RID_Chown over records of the items table
// (users of this database and of another one, refusals before the run,
// records refused or failing in the middle of a run) and the two dialogs.
#include "RecordOpsTestSupport.h"

#include "host/HostContext.h"
#include "host/recordops/CChownDlg.h"
#include "host/recordops/CNewPermissionsDlg.h"
#include "host/recordops/RecordChown.h"
#include "host/views/CDynViewWindows.h"

#include "facade/CDynDatabase.h"

#include "platform/qtlayer/ControlIds.h"
#include "ui/CExtCombo.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

using namespace zq::recopstest;
using zq::host::recordops::RID_Chown;
using zq::host::recordops::SelectPermissions;

namespace {

// Users, groups and databases beside the current user of this database.
constexpr std::int64_t LocalUser = 96001;   // home: this database
// His home database is m_DBID + 1, and the ABASE row inserted in SetUpTestSuite gives that
// database a route through this one. Giving him a record therefore has to change OWNER as well as
// OWNERU, which giving it to LocalUser does not.
constexpr std::int64_t RemoteUser = 96002;  // home: the branch database, routed through this one
// His home is m_DBID + 7, a number for which SetUpTestSuite inserts no ABASE row. The missing row
// is the whole point of this user: adding one would turn the UnknownRoute case into an ordinary
// change of owner.
constexpr std::int64_t LostUser = 96003;    // home: a database without a route
constexpr std::int64_t Sales = 96020;
constexpr std::int64_t Support = 96021;
// These two IDs must match the ATABLE rows inserted in SetUpTestSuite. The permission tests put
// them into the OID of a row held in memory, so the kind of table changes while the item itself
// stays what it is.
constexpr std::int64_t UserSpaceTable = 901;
constexpr std::int64_t PlainTable = 902;  // records without owners, like the code lists
constexpr int RecordViewID = 9451;
// A record whose registration row has this mask cannot be rewritten.
constexpr int RefusedMask = 16385;

// The refusal of a record of LOCAL's to the ordinary user: the right he
// lacks and whose record it is.
const QString ForeignRefusal = QStringLiteral(
    "ERROR: Access denied. You may not change the owner or the lock of this record. It is owned by the user LOCAL; you "
    "are neither its owner nor a member of its group.");

// AdminWarnings and the refusal cases compare this text in full, so the blank before the question
// mark belongs to it.
const QString AdminWarning = QStringLiteral(
    "Changing access rights with administrator privileges is potentially dangerous operation. Do you want to continue ?");

class ChownTest : public RecordOpsTest {
protected:
    // googletest calls this once for each suite, and ChownRefusalTest inherits it, so it runs for
    // both suites. The static flag lets the second call do the base set-up and skip the inserts,
    // which would otherwise meet rows, an exception and a trigger that exist already.
    static void SetUpTestSuite()
    {
        RecordOpsTest::SetUpTestSuite();
        static bool prepared = false;
        if (prepared)
            return;
        prepared = true;
        const std::string dbid = std::to_string(Facade().m_DBID);
        // Both numbers are derived from this database's own, so they differ from it and from each
        // other whatever it is: with m_DBID 5 the branch is 6 and the lost one 12.
        const std::string branch = std::to_string(Facade().m_DBID + 1);
        const std::string lost = std::to_string(Facade().m_DBID + 7);
        // ROUTING_DB is what makes the branch reachable, and NAME is what the dialogs show beside
        // its users, as " Branch office". The lost database gets no such row, so there its number
        // is shown with "(unknown)".
        Execute("INSERT INTO ABASE (ID, NAME, DB_ID, \"TYPE\", ROUTING_DB) VALUES (96010, 'Branch office', " + branch
                + ", 1, " + dbid + ")");
        Execute("INSERT INTO AUSER (ID, NAME, \"TYPE\", ABASE, UMASK) VALUES (96001, 'LOCAL', 0, " + dbid + ", 1)");
        Execute("INSERT INTO AUSER (ID, NAME, \"TYPE\", ABASE, UMASK) VALUES (96002, 'REMOTE', 0, " + branch + ", 1)");
        Execute("INSERT INTO AUSER (ID, NAME, \"TYPE\", ABASE, UMASK) VALUES (96003, 'LOST', 0, " + lost + ", 1)");
        Execute("INSERT INTO AGROUP (ID, NAME, \"TYPE\") VALUES (96020, 'Sales', 0)");
        Execute("INSERT INTO AGROUP (ID, NAME, \"TYPE\") VALUES (96021, 'Support', 0)");
        Execute("INSERT INTO ATABLE (ID, NAME, \"TYPE\") VALUES (901, 'T_SPACE', 68)");
        Execute("INSERT INTO ATABLE (ID, NAME, \"TYPE\") VALUES (902, 'T_PLAIN', 12)");
        Execute("CREATE EXCEPTION E_REG_KEPT 'This registration is kept'");
        // The trigger looks at OLD.UMASK, so the UPDATE that puts RefusedMask on a row still
        // passes and the next update of that row fails. A test can thus prepare the failing record
        // with plain SQL before the run.
        Execute("CREATE TRIGGER REG_KEEP FOR REGISTRATION BEFORE UPDATE AS BEGIN "
                "IF (OLD.UMASK = " + std::to_string(RefusedMask) + ") THEN EXCEPTION E_REG_KEPT; END");
        // Users, groups, tables and the route were written by SQL statements, past the facade's
        // caches. They are refreshed here so that later lookups through the caches find the new
        // rows.
        UpdateCacheNow(Facade());

        InstallItemRecordView(RecordViewID);
    }

    // Record windows opened by a test go first, before the base class takes down what they may
    // still be using.
    void TearDown() override
    {
        CloseItemWindows();
        RecordOpsTest::TearDown();
    }

    // Answers dialog 451 with these operations and values.
    void Choose(int operations, std::int64_t owner = 0, std::int64_t group = 0, bool unlock = true)
    {
        // The lambda runs later, when RID_Chown opens its dialog and Choose has long returned, so
        // it copies the arguments. The bits of operations are 1 for the owner, 2 for the group and
        // 4 for the lock status: 1 | 4 = 5 changes owner and lock and leaves the group part
        // untouched.
        prepareDialog = [=](QDialog& dialog) {
            // The cast gives null for a dialog of another class. A failed ASSERT here leaves just
            // this lambda, so the test goes on with a dialog that was not filled in.
            auto* dlg = qobject_cast<CChownDlg*>(&dialog);
            ASSERT_NE(dlg, nullptr);
            if (operations & 1) {
                dlg->changeOwner->click();
                ASSERT_TRUE(dlg->owners->SelectItem(owner));
            }
            if (operations & 2) {
                dlg->changeGroup->click();
                ASSERT_TRUE(dlg->groups->SelectItem(group));
            }
            if (operations & 4) {
                dlg->changeLock->click();
                (unlock ? dlg->unlock : dlg->lock)->click();
            }
        };
    }

    // With cached set, the row is asked for through the cache. Comparing it with what Value reads
    // by SQL shows whether the run left cache and database in agreement.
    s_Registration Row(std::int64_t rID, bool cached = false)
    {
        s_Registration row;
        Facade().rID2RElem(rID, row, cached);
        return row;
    }
    // The column is read as a number, so a NULL cannot be told apart reliably this way. The tests
    // of OWNER_PENDING count rows with IS NULL or IS NOT NULL instead.
    std::int64_t Value(const std::string& column, std::int64_t rID)
    {
        return Count("SELECT " + column + " FROM REGISTRATION WHERE ID = " + std::to_string(rID));
    }
    // Counting exact matches, rather than looking at the last message, lets a test prove both that
    // the warning came once and that it did not come at all.
    int AdminWarnings() const
    {
        int n = 0;
        for (const auto& m : messages.Messages())
            n += m.text == AdminWarning;
        return n;
    }
};

TEST_F(ChownTest, LockStatusBecomesZeroOrOneWhateverTheOtherBits)
{
    struct Case {
        int before;
        bool unlock;
        int after;
    };
    // The written value is 0 or 1, not the old mask with bit 0 changed. Unlocking 6 (binary 110)
    // gives 1 and not 7, and locking 254 gives 0 although its bit 0 was clear already.
    // SelectPermissions behaves differently: there 7 becomes 6.
    const Case cases[] = {{6, true, 1}, {7, false, 0}, {0, true, 1}, {1, false, 0}, {254, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "UMASK " << c.before << (c.unlock ? " unlock" : " lock"));
        // Windows, texts and messages add up over the cases of the loop. Without the reset the
        // second case would find two texts and two warnings where one is expected.
        progress = {};
        messages.Clear();
        const std::int64_t rID = AddItem("lockable");
        Execute("UPDATE REGISTRATION SET UMASK = " + std::to_string(c.before) + " WHERE ID = " + std::to_string(rID));
        Choose(4, 0, 0, c.unlock);
        ZqIDList list = List({rID});

        // The call goes through the host's service table here, while the other tests call
        // RID_Chown directly, so this test also covers that entry. The 1 asks for records open in
        // a window to be refused.
        zq::host::Services()->RID_Chown(&list, 1);

        EXPECT_EQ(Value("UMASK", rID), c.after);
        // The list is input and output at once: it goes in as the selection and comes back holding
        // the records that were changed. Many tests here read the outcome of a run from it.
        EXPECT_EQ(Ids(list), std::vector<std::int64_t> {rID});
        EXPECT_EQ(Value("OWNERU", rID), Facade().m_currentUserID) << "only the lock status was chosen";
        EXPECT_EQ(AdminWarnings(), 1) << "the test user is the database administrator";
        ASSERT_EQ(progress.shown.size(), 1u);
        EXPECT_EQ(progress.shown[0].text, QStringLiteral("'lockable'"));
        EXPECT_EQ(progress.shown[0].caption, QStringLiteral("Changing access rights"));
        EXPECT_EQ(Row(rID, true).UMASK, c.after) << "the cache holds the written row";
    }
}

TEST_F(ChownTest, OwnerOfThisDatabaseKeepsTheRecordHere)
{
    const std::int64_t a = AddItem("a");
    const std::int64_t b = AddItem("b");
    Choose(1 | 2, LocalUser, Sales);
    ZqIDList list = List({a, b});

    RID_Chown(&list, 1);

    EXPECT_EQ(Ids(list), (std::vector<std::int64_t> {a, b}));
    for (const std::int64_t rID : {a, b}) {
        EXPECT_EQ(Value("OWNERU", rID), LocalUser);
        EXPECT_EQ(Value("OWNERG", rID), Sales);
        // LocalUser's home is this database, so OWNER keeps its number and no transfer is marked
        // as pending. The mask stays at 1 because operation 4 was not chosen.
        EXPECT_EQ(Value("OWNER", rID), Facade().m_DBID);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM REGISTRATION WHERE OWNER_PENDING IS NULL AND ID = " + std::to_string(rID)), 1);
        EXPECT_EQ(Value("UMASK", rID), 1);
    }
}

TEST_F(ChownTest, OwnerOfAnotherDatabaseMovesTheRecordsWithOneServerTime)
{
    const std::int64_t a = AddItem("a");
    const std::int64_t b = AddItem("b");
    const std::int64_t c = AddItem("c");
    Choose(1, RemoteUser);
    ZqIDList list = List({a, b, c});

    RID_Chown(&list, 1);

    EXPECT_EQ(Ids(list), (std::vector<std::int64_t> {a, b, c}));
    const std::string ids = std::to_string(a) + ", " + std::to_string(b) + ", " + std::to_string(c);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM REGISTRATION WHERE OWNERU = 96002 AND OWNER = "
                    + std::to_string(Facade().m_DBID + 1) + " AND ID IN (" + ids + ")"),
              3);
    // This count is needed beside the next one. COUNT(DISTINCT ...) skips NULLs, so one stamped
    // row and two without a stamp would also give 1. Together the two prove that the three rows
    // are stamped and share a single time.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM REGISTRATION WHERE OWNER_PENDING IS NOT NULL AND ID IN (" + ids + ")"), 3);
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT OWNER_PENDING) FROM REGISTRATION WHERE ID IN (" + ids + ")"), 1);
    // The stamp is compared with the server's own clock, in either direction. The 600 seconds
    // leave room for a slow test run, yet a client clock in another time zone would be an hour or
    // so off and fail.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM REGISTRATION WHERE ABS(DATEDIFF(SECOND FROM OWNER_PENDING TO "
                    "CURRENT_TIMESTAMP)) < 600 AND ID = " + std::to_string(a)),
              1)
        << "stamped with the server's time";
}

struct RefusalCase {
    const char* name;
    bool dialogCancelled;
    std::int64_t owner;
    int messageAnswer;
    const char* message;  // the last message shown ("" none)
};

// Being a class of its own makes this a separate suite, which is why the flag in
// ChownTest::SetUpTestSuite matters.
class ChownRefusalTest : public ChownTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ChownRefusalTest, LeavesTheListEmptyAndTheRecordsAsTheyWere)
{
    const RefusalCase& c = GetParam();
    const std::int64_t a = AddItem("a");
    const std::int64_t b = AddItem("b");
    // Both an owner and a lock are chosen, so a write that slipped through would show in either
    // column: UMASK would fall from 1 to 0 and OWNERU would leave the current user.
    Choose(1 | 4, c.owner, 0, false);
    if (c.dialogCancelled)
        dialogAnswer = QDialog::Rejected;
    messages.SetAnswer(c.messageAnswer);
    ZqIDList list = List({a, b});

    RID_Chown(&list, 1);

    EXPECT_TRUE(list.empty());
    // No progress window means that the refusal came before the run, not from its first record.
    EXPECT_EQ(progress.windows, 0);
    for (const std::int64_t rID : {a, b}) {
        EXPECT_EQ(Value("OWNERU", rID), Facade().m_currentUserID);
        EXPECT_EQ(Value("UMASK", rID), 1);
    }
    QString expected = QString::fromUtf8(c.message);
    // The parameters are built when the tests are registered, before the database is opened in the
    // set-up, so its number is unknown there. The text carries a mark that is replaced here, where
    // m_DBID can be read.
    expected.replace(QStringLiteral("%LOST%"), QString::number(Facade().m_DBID + 7));
    EXPECT_EQ(messages.LastText(), expected);
}

// The empty text of DialogCancelled also proves that the administrator's warning comes after the
// dialog: a user who cancels the dialog is not warned. The last argument names each test after its
// case, so the names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ChownRefusalTest,
    ::testing::Values(RefusalCase {"DialogCancelled", true, LocalUser, IDOK, ""},
                      RefusalCase {"UnknownRoute", false, LostUser, IDOK,
                                   "Unknown route to selected user home database: %LOST%"},
                      RefusalCase {"AdministratorWarningCancelled", false, LocalUser, IDCANCEL,
                                   "Changing access rights with administrator privileges is potentially dangerous "
                                   "operation. Do you want to continue ?"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChownTest, RefusesARecordOpenInARecordWindowAndGoesOnWhenAsked)
{
    struct Case {
        int answer;
        bool thirdDone;
    };
    // Answer 1 is OK and lets the run go on to the third record. Answer 2 is Cancel and ends it
    // after the second.
    for (const Case& c : {Case {1, true}, Case {2, false}}) {
        SCOPED_TRACE(testing::Message() << "answer " << c.answer);
        progress = {};
        const std::int64_t first = AddItem("first");
        const std::int64_t second = AddItem("second");
        const std::int64_t third = AddItem("third");
        // The window of the first case is still open during the second one. That does no harm,
        // because each case adds three fresh records and the check goes by record.
        ASSERT_NE(zq::host::views::ViewWindows().OpenRecord(second, 1), nullptr);
        ASSERT_TRUE(zq::host::views::ViewWindows().IsRecordOpen(second, 1));
        Choose(2, 0, Support);
        progress.answers = {c.answer};
        ZqIDList list = List({first, second, third});

        RID_Chown(&list, 1);

        std::vector<std::int64_t> expected {first};
        if (c.thirdDone)
            expected.push_back(third);
        EXPECT_EQ(Ids(list), expected);
        EXPECT_EQ(Value("OWNERG", first), Support);
        EXPECT_EQ(Value("OWNERG", second), 0);
        // A group of 0 is what a new item has, so 0 shows that the run did not reach the third
        // record or did not write it.
        EXPECT_EQ(Value("OWNERG", third), c.thirdDone ? Support : 0);
        const auto questions = progress.Questions();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].text, QStringLiteral("ERROR: Record is opened\r\n\r\nContinue with next record ?"));
        // 3 is OK (1) plus Cancel (2), offered because a record follows. After the last record
        // there is nothing to continue with, and just 2 is offered.
        EXPECT_EQ(questions[0].enabled, 3);
        EXPECT_EQ(questions[0].caption, QStringLiteral("'second'"));
    }
}

TEST_F(ChownTest, OpenRecordIsWrittenWithoutTheCheck)
{
    const std::int64_t rID = AddItem("open");
    ASSERT_NE(zq::host::views::ViewWindows().OpenRecord(rID, 1), nullptr);
    Choose(2, 0, Sales);
    ZqIDList list = List({rID});

    // The 0 switches the check for open records off. With 1 the same record would be refused, as
    // the test before this one shows for its second record.
    RID_Chown(&list, 0);

    EXPECT_EQ(Ids(list), std::vector<std::int64_t> {rID});
    EXPECT_EQ(Value("OWNERG", rID), Sales);
}

TEST_F(ChownTest, AnotherOwnersRecordIsRefusedUnlessAdministrator)
{
    const std::int64_t foreign = AddItem("foreign", LocalUser);
    const std::int64_t own = AddItem("own");
    {
        // The test user counts as an ordinary one while this object lives. The block ends its
        // life, since the second half of the test needs the administrator again.
        const NotAdministrator ordinary;
        Choose(2, 0, Sales);
        progress.answers = {1};
        // The foreign record stands first, so the own one is reached only if the answer OK really
        // carries the run past the refusal.
        ZqIDList list = List({foreign, own});

        RID_Chown(&list, 1);

        EXPECT_EQ(Ids(list), std::vector<std::int64_t> {own});
        EXPECT_EQ(Value("OWNERG", foreign), 0);
        EXPECT_EQ(Value("OWNERG", own), Sales);
        EXPECT_EQ(AdminWarnings(), 0);
        const auto questions = progress.Questions();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].text, ForeignRefusal + QStringLiteral("\r\n\r\nContinue with next record ?"));
    }
    // The administrator may change it, after the warning.
    progress = {};
    // Another group is chosen than in the first run, so finding Support afterwards can only come
    // from this run.
    Choose(2, 0, Support);
    ZqIDList list = List({foreign});
    RID_Chown(&list, 1);
    EXPECT_EQ(Ids(list), std::vector<std::int64_t> {foreign});
    EXPECT_EQ(Value("OWNERG", foreign), Support);
    EXPECT_EQ(AdminWarnings(), 1);
}

TEST_F(ChownTest, VanishedRegistrationRowIsRefusedAndNeverRecreated)
{
    const std::int64_t a = AddItem("a");
    const std::int64_t gone = AddItem("gone");
    // The row disappears after the list could have been made from it, as when another client
    // deletes a record that is still shown here. The item's own row in its table is left alone.
    Execute("DELETE FROM REGISTRATION WHERE ID = " + std::to_string(gone));
    Choose(1 | 2 | 4, LocalUser, Sales, false);
    ZqIDList list = List({a, gone});

    RID_Chown(&list, 1);

    EXPECT_EQ(Ids(list), std::vector<std::int64_t> {a});
    // With all three parts chosen the run has a complete row to write. Writing it as "insert if
    // missing" would bring the registration back, and this count would be 1.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM REGISTRATION WHERE ID = " + std::to_string(gone)), 0);
    const auto questions = progress.Questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, QStringLiteral("ERROR: Record no longer exists"));
    EXPECT_EQ(questions[0].enabled, 2) << "the last record: only Cancel";
}

TEST_F(ChownTest, DatabaseErrorRollsBackThatRecordAndEndsTheRun)
{
    const std::int64_t first = AddItem("first");
    const std::int64_t failing = AddItem("failing");
    const std::int64_t third = AddItem("third");
    Execute("UPDATE REGISTRATION SET UMASK = " + std::to_string(RefusedMask) + " WHERE ID = " + std::to_string(failing));
    // The mask was set by SQL, so the cached registration still has the old one. Refreshing it
    // keeps the test about the trigger and not about a row that changed behind the run's back.
    UpdateCacheNow(Facade());
    // A remote owner and a group together touch OWNERU, OWNERG and OWNER, and the loop below
    // checks the three columns for both records that must stay as they were.
    Choose(1 | 2, RemoteUser, Sales);
    ZqIDList list = List({first, failing, third});

    RID_Chown(&list, 1);

    EXPECT_EQ(Ids(list), std::vector<std::int64_t> {first});
    EXPECT_EQ(Value("OWNERU", first), RemoteUser);
    for (const std::int64_t rID : {failing, third}) {
        EXPECT_EQ(Value("OWNERU", rID), Facade().m_currentUserID);
        EXPECT_EQ(Value("OWNERG", rID), 0);
        EXPECT_EQ(Value("OWNER", rID), Facade().m_DBID);
    }
    const auto questions = progress.Questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].text.contains(QStringLiteral("This registration is kept"))) << qPrintable(questions[0].text);
    // Cancel alone is offered although a third record waits, so a database error ends this run.
    // The deletion of records differs: there a database error in the middle still offers OK.
    EXPECT_EQ(questions[0].enabled, 2);
    EXPECT_EQ(Row(failing, true).OWNERU, Facade().m_currentUserID) << "the cache keeps the stored row";
}

TEST_F(ChownTest, CancelDuringTheRunStopsBeforeTheNextRecord)
{
    const std::int64_t a = AddItem("a");
    const std::int64_t b = AddItem("b");
    Choose(2, 0, Sales);
    // The cancel is noticed at the first step, yet record a is finished and stays in the list. The
    // run stops between records, never inside one.
    progress.cancelAtStep = 0;
    ZqIDList list = List({a, b});

    RID_Chown(&list, 1);

    EXPECT_EQ(Ids(list), std::vector<std::int64_t> {a});
    EXPECT_EQ(Value("OWNERG", b), 0);
}

// The run writes each registration back whole: a change another client
// makes while the run holds the row it read (here while it shows the
// record's text) is refused with who made it, never undone.
TEST_F(ChownTest, AChangeMadeWhileTheRunHoldsTheRowIsRefusedNotUndone)
{
    const std::int64_t a = AddItem("a");
    const std::int64_t b = AddItem("b");
    progress.onText = [&] {
        // The current text is already in shown when this is called, so a size of 2 means the run
        // has read b and not yet written it. The run changes just the owner, but it writes whole
        // rows: without the check it would put back OWNERG 0 over Support.
        if (progress.shown.size() == 2)  // the second record's text
            Execute("UPDATE REGISTRATION SET OWNERG = " + std::to_string(Support) + " WHERE ID = " + std::to_string(b));
    };
    Choose(1, LocalUser);
    ZqIDList list = List({a, b});

    RID_Chown(&list, 1);

    EXPECT_EQ(Ids(list), std::vector<std::int64_t> {a});
    EXPECT_EQ(Value("OWNERU", a), LocalUser);
    EXPECT_EQ(Value("OWNERU", b), Facade().m_currentUserID) << "the refused row is not written";
    EXPECT_EQ(Value("OWNERG", b), Support) << "the other change stands";
    const auto questions = progress.Questions();
    ASSERT_EQ(questions.size(), 1u);
    // The rest of the message names who made the change and depends on the database user, so the
    // beginning alone is compared.
    EXPECT_TRUE(questions[0].text.startsWith(QStringLiteral("The record was changed by "))) << qPrintable(questions[0].text);
}

// ---- dialog 451

TEST_F(ChownTest, ChownDialogStartsWithTheCurrentUserAndShowsOnlyChosenParts)
{
    CChownDlg dlg(Facade());
    // The caller sets the owner before OnInitDialog, which reads it to make the first selection.
    // The test calls OnInitDialog itself because the dialog is not run here.
    dlg.owner = Facade().m_currentUserID;
    dlg.OnInitDialog();

    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Set permissions"));
    EXPECT_EQ(zq::win::dlgItem(&dlg, 1766), dlg.changeOwner);
    EXPECT_EQ(zq::win::dlgItem(&dlg, 10139), dlg.currentUser);
    EXPECT_EQ(dlg.owners->GetSelKey(), Facade().m_currentUserID);
    EXPECT_EQ(dlg.groups->GetSelKey(), dlg.groups->GetItemKey(0)) << "no group chosen: the first";
    EXPECT_TRUE(dlg.unlock->isChecked());
    EXPECT_FALSE(dlg.lock->isChecked());
    EXPECT_TRUE(dlg.currentUser->isChecked());
    EXPECT_EQ(dlg.databaseText->text(), QStringLiteral(" Local database"));
    // isHidden is asked and not isVisible: the dialog is never shown, so isVisible would be false
    // for each control whatever the dialog decided. isHidden tells what the dialog itself set.
    for (QWidget* w : std::initializer_list<QWidget*> {dlg.owners, dlg.databaseLabel, dlg.databaseText, dlg.currentUser,
                                                       dlg.groups, dlg.lock, dlg.unlock})
        EXPECT_TRUE(w->isHidden());

    dlg.changeOwner->click();
    EXPECT_FALSE(dlg.owners->isHidden());
    EXPECT_FALSE(dlg.currentUser->isHidden());
    EXPECT_TRUE(dlg.groups->isHidden());

    // Selecting from code updates the database line and the check box just as a choice by hand
    // would. With m_DBID 5, LostUser below gives " 12 (unknown)".
    dlg.owners->SelectItem(RemoteUser);
    EXPECT_EQ(dlg.databaseText->text(), QStringLiteral(" Branch office"));
    EXPECT_FALSE(dlg.currentUser->isChecked());
    dlg.owners->SelectItem(LostUser);
    EXPECT_EQ(dlg.databaseText->text(), QStringLiteral(" %1 (unknown)").arg(Facade().m_DBID + 7));

    // The check box works in both directions: picking another owner clears it, and clicking it
    // brings the current user back into the list.
    dlg.currentUser->click();
    EXPECT_EQ(dlg.owners->GetSelKey(), Facade().m_currentUserID);
    EXPECT_TRUE(dlg.currentUser->isChecked());

    dlg.changeLock->click();
    EXPECT_FALSE(dlg.lock->isHidden());
    // A second click takes the operation back, and its controls are hidden again.
    dlg.changeOwner->click();
    EXPECT_TRUE(dlg.owners->isHidden());
}

TEST_F(ChownTest, ChownDialogOkChecksTheChoice)
{
    struct Case {
        const char* name;
        int operations;
        bool noOwner;
        bool noGroup;
        const char* message;  // "" when accepted
    };
    // The first three cases each break one condition of OnOK, and the last fulfils them all. The
    // checks of the accepted case below have 7 and its values written in, so another accepted case
    // would need its own expectations.
    const Case cases[] = {
        {"nothing chosen", 0, false, false, "Select at least one operation or press 'Cancel'"},
        {"no owner", 1, true, false, "You must select a valid owner"},
        {"no group", 2, false, true, "You must select a valid group"},
        {"all three", 7, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        CChownDlg dlg(Facade());
        dlg.owner = Facade().m_currentUserID;
        dlg.OnInitDialog();
        if (c.operations & 1)
            dlg.changeOwner->click();
        if (c.operations & 2)
            dlg.changeGroup->click();
        if (c.operations & 4) {
            dlg.changeLock->click();
            dlg.lock->click();
        }
        dlg.owners->SelectItem(RemoteUser);
        dlg.groups->SelectItem(Support);
        // Clearing the index after the selection leaves the box without a current entry, which is
        // the state OnOK has to catch.
        if (c.noOwner)
            dlg.owners->setCurrentIndex(-1);
        if (c.noGroup)
            dlg.groups->setCurrentIndex(-1);

        dlg.OnOK();

        if (*c.message) {
            EXPECT_EQ(messages.LastText(), QString::fromUtf8(c.message));
            EXPECT_NE(dlg.result(), QDialog::Accepted);
        } else {
            EXPECT_EQ(messages.Count(), 0);
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            // 7 is 1 + 2 + 4, for owner, group and lock. The database follows from the chosen
            // user, whose AUSER row names m_DBID + 1, and is not picked separately.
            EXPECT_EQ(dlg.operations, 7);
            EXPECT_EQ(dlg.owner, RemoteUser);
            EXPECT_EQ(dlg.ownerDatabase, Facade().m_DBID + 1);
            EXPECT_EQ(dlg.group, Support);
            EXPECT_EQ(dlg.lockValue, 0);
        }
    }
}

// ---- dialog 469 and SelectPermissions

TEST_F(ChownTest, PermissionsOfATableWithoutUserSpaceClearOwnerAndGroup)
{
    s_Registration row = Row(AddItem("plain"));
    // The row is read from the database and then altered in memory alone. SelectPermissions gets a
    // pointer to it and decides by this OID which entries the two lists have.
    row.OID = PlainTable;
    row.OWNERG = Sales;
    row.UMASK = 7;
    const s_Registration before = row;
    int lockShown = -1;
    // It runs twice, for the cancelled and for the accepted dialog, each time on a dialog freshly
    // filled from the row. lockShown starts at -1, so a dialog that never opened cannot pass for
    // an unchecked box.
    prepareDialog = [&](QDialog& dialog) {
        auto* dlg = qobject_cast<CNewPermissionsDlg*>(&dialog);
        ASSERT_NE(dlg, nullptr);
        ASSERT_EQ(dlg->owners->count(), 1);
        ASSERT_EQ(dlg->groups->count(), 1);
        EXPECT_EQ(dlg->owners->currentText(), QStringLiteral("----------------"));
        EXPECT_EQ(dlg->groups->GetSelKey(), 0);
        lockShown = dlg->lockAfterSave->isChecked();
        dlg->lockAfterSave->click();
    };

    dialogAnswer = QDialog::Rejected;
    // The lock box was clicked before the dialog was rejected, so this shows that the row is
    // filled on acceptance and not while the controls change.
    EXPECT_EQ(zq::host::Services()->SelectPermissions(&row), 0);
    EXPECT_EQ(row.OWNERU, before.OWNERU);
    EXPECT_EQ(row.OWNERG, Sales);
    EXPECT_EQ(row.UMASK, 7);

    dialogAnswer = QDialog::Accepted;
    EXPECT_EQ(SelectPermissions(&row), 1);
    EXPECT_EQ(lockShown, 0) << "an unlocked record starts unchecked";
    EXPECT_EQ(row.OWNERU, 0);
    EXPECT_EQ(row.OWNERG, 0);
    // 7 is binary 111; locking clears bit 0 and leaves 110, which is 6. RID_Chown would have
    // written 0.
    EXPECT_EQ(row.UMASK, 6) << "only bit 0 changes";
    EXPECT_EQ(row.OWNER, before.OWNER) << "no owner user moves the record to no database";
    EXPECT_EQ(row.REG_ID, before.REG_ID);
    EXPECT_EQ(Value("OWNERU", row.ID), Facade().m_currentUserID) << "nothing is written";
}

TEST_F(ChownTest, PermissionsOfAUserSpaceTableOfferUsersAndGroups)
{
    s_Registration row = Row(AddItem("space"));
    row.OID = UserSpaceTable;
    row.OWNERG = Sales;
    row.UMASK = 0;
    QString line;
    bool currentShown = false;
    prepareDialog = [&](QDialog& dialog) {
        auto* dlg = qobject_cast<CNewPermissionsDlg*>(&dialog);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->owners->GetSelKey(), Facade().m_currentUserID);
        EXPECT_EQ(dlg->groups->GetSelKey(), Sales);
        EXPECT_GE(dlg->owners->FindItem(RemoteUser), 0);
        // "No group" is a real entry with key 0 at the end of the list, so it can be chosen like a
        // group. The test picks it by that key further down.
        EXPECT_EQ(dlg->groups->GetItemKey(dlg->groups->count() - 1), 0);
        EXPECT_EQ(dlg->groups->itemText(dlg->groups->count() - 1), QStringLiteral("----------------"));
        EXPECT_TRUE(dlg->lockAfterSave->isChecked()) << "a locked record";
        currentShown = dlg->currentUser->isChecked();
        dlg->owners->SelectItem(RemoteUser);
        line = dlg->databaseText->text();
        dlg->groups->SelectItem(0);
        dlg->lockAfterSave->click();
    };

    EXPECT_EQ(SelectPermissions(&row), 1);
    EXPECT_TRUE(currentShown);
    EXPECT_EQ(line, QStringLiteral(" Branch office"));
    // One accepted dialog changes four fields: the owner becomes RemoteUser, his home database
    // follows, the group is cleared, and unchecking the lock turns UMASK 0 into 1.
    EXPECT_EQ(row.OWNERU, RemoteUser);
    EXPECT_EQ(row.OWNERG, 0);
    EXPECT_EQ(row.OWNER, Facade().m_DBID + 1);
    EXPECT_EQ(row.UMASK, 1);
}

TEST_F(ChownTest, PermissionsKeepAnOwnerOrGroupThatIsNoLongerListed)
{
    s_Registration row;
    row.OID = UserSpaceTable;
    row.OWNER = Facade().m_DBID;
    // Neither number belongs to a user or group the test set up, as for a row whose owner has
    // since been removed. Both lists open without a current entry.
    row.OWNERU = 123456;
    row.OWNERG = 654321;
    row.UMASK = 1;
    prepareDialog = [&](QDialog& dialog) {
        auto* dlg = qobject_cast<CNewPermissionsDlg*>(&dialog);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(zq::win::dlgItem(dlg, 1745), dlg->lockAfterSave);
        EXPECT_EQ(dlg->owners->currentIndex(), -1);
        EXPECT_EQ(dlg->groups->currentIndex(), -1);
    };

    EXPECT_EQ(SelectPermissions(&row), 1);

    // An empty selection has to mean "leave as it is". Storing the key of no entry would replace
    // an owner the user never touched.
    EXPECT_EQ(row.OWNERU, 123456) << "not -1";
    EXPECT_EQ(row.OWNERG, 654321);
    EXPECT_EQ(row.OWNER, Facade().m_DBID);
}

TEST_F(ChownTest, PermissionsOfAnotherUsersRecordAreRefused)
{
    s_Registration row = Row(AddItem("foreign", LocalUser));
    const NotAdministrator ordinary;
    bool shown = false;
    prepareDialog = [&](QDialog&) { shown = true; };

    EXPECT_EQ(SelectPermissions(&row), 0);

    // The refusal comes before the dialog, and as a message box, because no run and so no progress
    // window exists here.
    EXPECT_FALSE(shown);
    EXPECT_EQ(messages.LastText(), ForeignRefusal);
    EXPECT_EQ(row.OWNERU, LocalUser);
    EXPECT_EQ(Value("OWNERU", row.ID), LocalUser);
}

} // namespace
