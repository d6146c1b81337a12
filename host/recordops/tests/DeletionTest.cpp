// Deletion of records: links and graph in one transaction per record, the
// confirmation, failures in the middle and at the end of a list, refused
// records (vanished, another user's) and removal from a parent.
#include "RecordOpsTestSupport.h"

#include "host/HostContext.h"
#include "host/recordops/RecordDeletion.h"

#include "facade/CDBObject.h"
#include "facade/CDynDatabase.h"

#include <QDialog>
#include <QListWidget>
#include <QRadioButton>

#include <functional>
#include <map>

using namespace zq::recopstest;
using zq::host::recordops::RID_Delete;
using zq::host::recordops::RID_DeleteRel;

namespace {

class DeletionTest : public RecordOpsTest {};

TEST_F(DeletionTest, DeletesRecordsWithTheLinksPointingAtThem)
{
    const std::int64_t keep = AddItem("keep");
    const std::int64_t a = AddItem("a");
    const std::int64_t b = AddItem("b");
    // The first argument is the record that holds the link and the second the one it points at.
    // Links in both directions are made, so both have to be removed with the deleted records.
    AddLink(keep, a);
    AddLink(keep, b);
    AddLink(a, keep);
    ZqIDList list = List({a, b});

    zq::host::Services()->RID_Delete(&list, 0);

    // As with RID_Chown, the list comes back with the records that were done, here IDs whose rows
    // no longer exist.
    EXPECT_EQ(Ids(list), (std::vector<std::int64_t> {a, b}));
    EXPECT_FALSE(Exists(a));
    EXPECT_FALSE(Exists(b));
    EXPECT_TRUE(Exists(keep));
    EXPECT_EQ(Links(keep), 0) << "links to and from the deleted records go with them";
    ASSERT_FALSE(dialogTexts.empty());
    // The plural starts at two. One and even zero give "record", as the other tests of this
    // question show.
    EXPECT_EQ(dialogTexts[0], QStringLiteral("How do you want to delete the 2 selected records ?"));
    EXPECT_TRUE(progress.Questions().empty())
        << qPrintable(progress.Questions().empty() ? QString() : progress.Questions()[0].text);
    ASSERT_FALSE(progress.shown.empty());
    EXPECT_EQ(progress.shown[0].text, QStringLiteral("'a'"));
    EXPECT_EQ(progress.shown[0].caption, QStringLiteral("Removing from database"));
}

TEST_F(DeletionTest, CancelledConfirmationDeletesNothing)
{
    const std::int64_t a = AddItem("a");
    ZqIDList list = List({a});
    dialogAnswer = QDialog::Rejected;

    RID_Delete(&list, 0);

    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(Exists(a));
    // The confirmation comes before the progress window, so a cancelled dialog leaves no trace of
    // a run.
    EXPECT_EQ(progress.windows, 0);
    ASSERT_GE(dialogTexts.size(), 3u);
    EXPECT_EQ(dialogTexts[0], QStringLiteral("How do you want to delete the 1 selected record ?"));
    // dialogTexts holds the question first and then the choices with their state. Without a parent
    // there is no destination to remove from, so that choice is disabled and the complete removal
    // is preselected.
    EXPECT_EQ(dialogTexts[1], QStringLiteral("Remove from destination [disabled]"));
    EXPECT_EQ(dialogTexts[2], QStringLiteral("Complete remove from database [checked]"));
}

// A list with one bad record: what the user answers decides what is done.
struct FailureCase {
    const char* name;
    const char* bad;       // "boom" (database error), "vanished", "foreign" (another user's)
    bool badIsLast;
    int answer;            // to the question about the bad record
    bool afterDone;        // the record after the bad one is deleted
    // The sum of the buttons offered: 3 is OK and Cancel, 2 is Cancel alone after the last record.
    int questionMask;
    const char* questionStart;
};

class DeletionFailureTest : public RecordOpsTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DeletionFailureTest, ReportsTheFailedRecordAndDoesTheOthersAsAnswered)
{
    const FailureCase& c = GetParam();
    const std::int64_t first = AddItem("first");
    std::int64_t bad = 0;
    const std::string kind = c.bad;
    // The kinds fail at different points: "boom" when the database refuses the delete, "foreign"
    // by the owner check, and "vanished" because its registration is gone. The owner of "foreign"
    // is made up by adding 1000 to the user's ID. No NotAdministrator is set, so the refusal is
    // the one the test user gets as he is.
    if (kind == "boom")
        bad = AddItem("boom");
    else if (kind == "foreign")
        bad = AddItem("foreign", Facade().m_currentUserID + 1000);
    else {
        bad = AddItem("vanished");
        Execute("DELETE FROM REGISTRATION WHERE ID = " + std::to_string(bad));
    }
    // Another record links the bad one (none can link a record that is gone).
    const std::int64_t holder = AddItem("holder");
    // This link is what the check of the rollback needs: it is deleted with the record's other
    // rows and has to be back when the delete fails.
    if (kind != "vanished")
        AddLink(holder, bad);
    const std::int64_t after = AddItem("after");
    // When the bad record is last, "after" is created but not listed. Its afterDone is false, so
    // the check that it still exists holds for these cases too.
    ZqIDList list = c.badIsLast ? List({first, bad}) : List({first, bad, after});
    progress.answers = {c.answer};

    RID_Delete(&list, 1);

    std::vector<std::int64_t> expected {first};
    if (c.afterDone)
        expected.push_back(after);
    EXPECT_EQ(Ids(list), expected);
    EXPECT_FALSE(Exists(first));
    EXPECT_EQ(Exists(after), !c.afterDone);
    // A failure must leave the record whole. The vanished one had no registration before the run,
    // so for it the opposite is checked: none may appear.
    if (kind != "vanished") {
        EXPECT_TRUE(Exists(bad)) << "the failed record keeps everything";
    } else {
        EXPECT_EQ(Count("SELECT COUNT(*) FROM REGISTRATION WHERE ID = " + std::to_string(bad)), 0)
            << "a vanished record is never re-created";
    }
    if (kind == "boom") {
        // Exactly 1 is expected: the link from holder. 0 would mean that the links were committed
        // on their own before the record's delete failed.
        EXPECT_EQ(Links(bad), 1) << "its links are rolled back with it";
    }
    const auto questions = progress.Questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].enabled, c.questionMask);
    // The expected text is looked for anywhere in the message, since a database error comes with
    // further text around the exception's own words.
    EXPECT_TRUE(questions[0].text.contains(QString::fromLatin1(c.questionStart))) << qPrintable(questions[0].text);
    // The invitation to continue and the OK button go together: both appear while a record follows
    // and both are absent at the end of the list.
    EXPECT_EQ(questions[0].text.endsWith(QStringLiteral("\r\n\r\nContinue with next record ?")), !c.badIsLast);
    if (kind != "vanished") {
        EXPECT_EQ(questions[0].caption, QStringLiteral("'%1'").arg(QString::fromLatin1(c.bad)));
    }
}

// Middle cases differ by the answer: OK deletes the following record, Cancel leaves it. A database
// error in the middle can be passed over here, because each record has its own transaction and the
// failed one takes nothing else with it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeletionFailureTest,
    ::testing::Values(FailureCase {"DbErrorMiddleOk", "boom", false, 1, true, 3, "This item is kept"},
                      FailureCase {"DbErrorMiddleCancel", "boom", false, 2, false, 3, "This item is kept"},
                      FailureCase {"DbErrorLast", "boom", true, 2, false, 2, "This item is kept"},
                      FailureCase {"VanishedMiddleOk", "vanished", false, 1, true, 3, "ERROR: Record no longer exists"},
                      FailureCase {"ForeignMiddleCancel", "foreign", false, 2, false, 3,
                                   "ERROR: Access denied. You may not delete this record. It is owned by the user "},
                      FailureCase {"ForeignLast", "foreign", true, 2, false, 2,
                                   "ERROR: Access denied. You may not delete this record. It is owned by the user "}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(DeletionTest, CancelDuringTheRunStopsBeforeTheNextRecord)
{
    const std::int64_t a = AddItem("a");
    const std::int64_t b = AddItem("b");
    ZqIDList list = List({a, b});
    progress.cancelAtStep = 1;

    RID_Delete(&list, 0);

    // The record in work is completed before the cancel takes effect, so the list names a record
    // that is really gone and b is untouched.
    EXPECT_EQ(Ids(list), (std::vector<std::int64_t> {a}));
    EXPECT_TRUE(Exists(b));
}

// The caller's removal from the parent: deletes the link between them.
void RemoveLink(const s_Registration* parent, const s_Registration* record, void*)
{
    // The direction matters: the parent holds the link and the record is its target, just as
    // AddLink(parent, a) stores it. The records themselves are not touched.
    Facade().m_database.ExecuteSQL(QStringLiteral("DELETE FROM OBJECT_RELATION2 WHERE REG_ID = %1 AND LINK_REG_ID = %2")
                                       .arg(parent->ID)
                                       .arg(record->ID));
}

TEST_F(DeletionTest, DeleteRelRemovesFromTheParentOrCompletely)
{
    const std::int64_t parent = AddItem("parent");
    const std::int64_t a = AddItem("a");
    const std::int64_t b = AddItem("b");
    AddLink(parent, a);
    AddLink(parent, b);

    // With a parent and without asking: only the link goes.
    ZqIDList list = List({a});
    // The callback travels as a void pointer, so the compiler cannot check its signature: it must
    // take the two registrations and the context pointer exactly as RemoveLink does. The third
    // argument, 0 here, says whether the user is asked.
    RID_DeleteRel(&list, parent, 0, 0, reinterpret_cast<void*>(&RemoveLink), nullptr);
    EXPECT_EQ(Ids(list), (std::vector<std::int64_t> {a}));
    EXPECT_TRUE(Exists(a));
    EXPECT_EQ(Links(a), 0);
    EXPECT_TRUE(dialogTexts.empty());
    ASSERT_FALSE(progress.shown.empty());
    EXPECT_EQ(progress.shown.back().caption, QStringLiteral("Removing from destination"));

    // Asked with a parent: the destination is offered and preselected.
    list = List({a, b});
    RID_DeleteRel(&list, parent, 1, 0, reinterpret_cast<void*>(&RemoveLink), nullptr);
    ASSERT_GE(dialogTexts.size(), 3u);
    EXPECT_EQ(dialogTexts[0], QStringLiteral("How do you want to delete the 2 selected records ?"));
    // A parent turns the preselection round: its name is shown and the mild choice is checked, so
    // accepting the dialog unchanged keeps b and takes away its link.
    EXPECT_EQ(dialogTexts[1], QStringLiteral("Remove from destination 'parent' [checked]"));
    EXPECT_TRUE(Exists(b));
    EXPECT_EQ(Links(b), 0);

    // Without a parent: complete removal, with or without the dialog.
    list = List({b});
    // Without a parent there is nothing to remove a record from, so no callback is needed and the
    // record itself is deleted.
    RID_DeleteRel(&list, 0, 0, 0, nullptr, nullptr);
    EXPECT_EQ(Ids(list), (std::vector<std::int64_t> {b}));
    EXPECT_FALSE(Exists(b));
    EXPECT_EQ(progress.shown.back().caption, QStringLiteral("Removing from database"));
}

TEST_F(DeletionTest, DeleteRelRefusesAParentThatIsGone)
{
    const std::int64_t parent = AddItem("parent");
    const std::int64_t a = AddItem("a");
    AddLink(parent, a);
    Execute("DELETE FROM REGISTRATION WHERE ID = " + std::to_string(parent));
    ZqIDList list = List({a});
    int calls = 0;
    // The plus sign turns the lambda into a plain function pointer, which is possible because it
    // captures nothing. Its counter therefore arrives through the last argument of RID_DeleteRel,
    // which is handed on as the third parameter.
    RID_DeleteRel(&list, parent, 0, 0, reinterpret_cast<void*>(+[](const s_Registration*, const s_Registration*, void* n) {
                      ++*static_cast<int*>(n);
                  }),
                  &calls);
    EXPECT_TRUE(list.empty());
    // The missing parent is noticed before the callback runs for any record, so the caller never
    // sees a registration that does not exist.
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(progress.Questions().size(), 1u);
    EXPECT_EQ(progress.Questions()[0].text, QStringLiteral("ERROR: Record no longer exists"));
    EXPECT_EQ(progress.Questions()[0].enabled, 2);
}

TEST_F(DeletionTest, EmptyListStillAsks)
{
    ZqIDList list;
    RID_Delete(&list, 0);
    EXPECT_TRUE(list.empty());
    ASSERT_FALSE(dialogTexts.empty());
    // The plural depends on more than one record, hence "0 selected record". After the accepted
    // dialog the list is still empty and nothing fails.
    EXPECT_EQ(dialogTexts[0], QStringLiteral("How do you want to delete the 0 selected record ?"));
}

TEST_F(DeletionTest, ARecordsWorkRolledBackLeavesTheCachesAsTheDatabaseIs)
{
    // The record's rows are deleted (and dropped from this client's caches)
    // and an option written, then its transaction fails: the caches get back
    // what the database kept.
    CDynDatabase& f = Facade();
    const std::int64_t rID = AddItem("undone");
    // The caches must hold the record before the run, or finding it there afterwards would say
    // nothing about their being restored. The two assertions below make sure of that.
    f.m_tableList.GetBase(900)->DBLoad(f.m_database, rID); // the items are loaded once (cache type 2)
    ASSERT_TRUE(f.m_tabRegistration.IsCached(rID));
    ASSERT_TRUE(f.m_tableList.GetBase(900)->IsCached(rID));
    QString before;
    f.m_tabAOption.GetValue(before, f.m_database, QStringLiteral("DBSTATUS"), true);

    zq::host::recordops::BatchSteps steps;
    // RunBatch is called directly with a step of its own, so the failure can be placed after the
    // last write. The return type is written out because the body ends in a throw and returns
    // nothing from which bool could be deduced.
    steps.work = [&](std::int64_t record, ZqIDList&) -> bool {
        CDBObject graph(&f);
        EXPECT_EQ(graph.DeleteObject(record, true, false), 0);
        EXPECT_TRUE(f.m_tabAOption.SetValue(f.m_database, QStringLiteral("DBSTATUS"), QStringLiteral("9")));
        CDBException e(SQL_ERROR);
        e.m_strError = QStringLiteral("the last step failed");
        // At this point the rows are deleted and the option is changed, both not yet committed.
        // The exception makes RunBatch roll them back, and the caches have to follow.
        throw e;
    };
    zq::host::recordops::BatchVariant variant;
    variant.logName = QStringLiteral("Test");
    variant.errorMode = zq::host::recordops::ErrorMode::OkOnly;
    ZqIDList done;
    // 0 is returned because the only record failed. The error is shown in the progress window and
    // does not leave RunBatch as an exception.
    EXPECT_EQ(zq::host::recordops::RunBatch(f, {rID}, done, variant, steps), 0);

    EXPECT_TRUE(Exists(rID));
    EXPECT_TRUE(f.m_tabRegistration.IsCached(rID));
    EXPECT_TRUE(f.m_tableList.GetBase(900)->IsCached(rID));
    QString after;
    // The option went through SetValue, so a cache that missed the rollback would still answer
    // "9".
    EXPECT_EQ(f.m_tabAOption.GetValue(after, f.m_database, QStringLiteral("DBSTATUS"), true), before);
    ASSERT_FALSE(progress.shown.empty());
    EXPECT_EQ(progress.shown.back().text, "the last step failed");
}

// The names of the records the question is about, as the dialog lists them.
struct NamesCase {
    const char* name;
    int records;
    std::vector<QString> shown;  // first, last
    int rows;
};

TEST_F(DeletionTest, TheQuestionNamesTheRecordsUpToTenThenHowManyMore)
{
    // Ten names are listed at most. With twelve records there are ten names and one line for the
    // remaining 12 - 10 = 2, which makes 11 rows; with exactly ten no extra line appears.
    const NamesCase cases[] = {
        {"one", 1, {QStringLiteral("'n1'"), QStringLiteral("'n1'")}, 1},
        {"ten", 10, {QStringLiteral("'n1'"), QStringLiteral("'n10'")}, 10},
        {"twelve", 12, {QStringLiteral("'n1'"), QStringLiteral("and 2 more")}, 11},
    };
    for (const NamesCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int64_t> records;
        for (int i = 1; i <= c.records; ++i)
            records.push_back(AddItem("n" + std::to_string(i)));
        ZqIDList list;
        for (std::int64_t rID : records)
            list.Add(rID);
        QStringList names;
        prepareDialog = [&names](QDialog& dialog) {
            // If the dialog had no list the loop would not start, names would stay empty, and the
            // size check below would stop the test before first() and last() are called.
            const QListWidget* shown = dialog.findChild<QListWidget*>();
            for (int i = 0; shown && i < shown->count(); ++i)
                names.append(shown->item(i)->text());
        };
        // The dialog is rejected in each case, so the names can be read without losing the
        // records, which the end of the loop confirms.
        dialogAnswer = QDialog::Rejected;

        RID_Delete(&list, 0);

        ASSERT_EQ(names.size(), c.rows) << names.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(names.first(), c.shown[0]);
        EXPECT_EQ(names.last(), c.shown[1]);
        for (std::int64_t rID : records)
            EXPECT_TRUE(Exists(rID));
    }
}

// The accounts the program names its users by: the logged user's and the
// administrator's. Items stand for them here: what counts is that a user's
// ACCOUNT_RID is the record's RID.
TEST_F(DeletionTest, TheUsersOwnAccountAndTheAdministratorsAreRefusedClearly)
{
    CDynDatabase& f = Facade();
    const std::int64_t mine = AddItem("mine");
    const std::int64_t boss = AddItem("boss");
    const std::int64_t other = AddItem("other");
    const std::int64_t group = AddItem("group");
    AddLink(group, mine);
    const std::string user = std::to_string(f.m_currentUserID);
    // The administrator's name and the user's account are kept, because the test changes rows that
    // other tests of the same database rely on. They are written back at the end.
    const QString admin = f.GetDBAdmin();
    const QString account = f.m_database.SQL2String(QStringLiteral("SELECT ACCOUNT_RID FROM AUSER WHERE ID = ") +
                                                    QString::fromStdString(user), true);
    // The RID is the record's ID with 10000000 added: record 42 would be '10000042'. This ties the
    // logged user to the item "mine", and the insert below ties Boss to "boss" in the same way.
    Execute("UPDATE AUSER SET ACCOUNT_RID = '" + std::to_string(10000000 + mine) + "' WHERE ID = " + user);
    // The option says BOSS and the user is called Boss, so the cases also show that the
    // administrator's name is matched regardless of case.
    Execute("UPDATE AOPTION SET \"VALUE\" = 'BOSS' WHERE \"NAME\" = 'DBADMIN'");
    Execute("INSERT INTO AUSER (ID, NAME, ABASE, ACCOUNT_RID) VALUES (96999, 'Boss', 1, '" +
            std::to_string(10000000 + boss) + "')");

    // The inner lambda copies parent because it is stored in a case and run later. With parent 0
    // it stands for a deletion without a group, and the 1 makes it ask the user.
    const auto deleteRel = [](std::int64_t parent) {
        return [parent](ZqIDList& l) { RID_DeleteRel(&l, parent, 1, 0, reinterpret_cast<void*>(&RemoveLink), nullptr); };
    };
    struct Case {
        const char* name;
        std::vector<std::int64_t> selected;
        std::function<void(ZqIDList&)> run;
        bool complete;              // the user picks the complete removal
        const char* refusal;        // the message, empty when none
        QStringList asked;          // the records the question names; none: no question
        std::vector<std::int64_t> done;
    };
    // The cases share the records and build on each other. "other" is gone after the first, and
    // the link from the group has to survive the refusal in the third so that the fourth can
    // remove it. Changing their order changes the results.
    const Case cases[] = {
        {"the Delete of a list", {mine, boss, other}, [](ZqIDList& l) { RID_Delete(&l, 1); }, false,
         "The logged user's own account and the administrator's account cannot be deleted: 'mine', 'boss'.",
         {QStringLiteral("'other'")}, {other}},
        {"a record window's own Delete", {boss}, deleteRel(0), false,
         "The logged user's own account and the administrator's account cannot be deleted: 'boss'.", {}, {}},
        {"deleted completely from a group", {mine}, deleteRel(group), true,
         "The logged user's own account and the administrator's account cannot be deleted: 'mine'.",
         {QStringLiteral("'mine'")}, {}},
        {"only removed from a group", {mine}, deleteRel(group), false, "", {QStringLiteral("'mine'")}, {mine}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        dialogTexts.clear();
        QStringList names;
        prepareDialog = [&names, &c](QDialog& dialog) {
            const QListWidget* shown = dialog.findChild<QListWidget*>();
            for (int r = 0; shown && r < shown->count(); ++r)
                names.append(shown->item(r)->text());
            // Just the cases with complete set move the choice. The others accept what the dialog
            // preselects, which with a parent is the removal from it.
            for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
                if (c.complete && radio->text() == QStringLiteral("Complete remove from database"))
                    radio->setChecked(true);
        };
        ZqIDList list;
        for (std::int64_t rID : c.selected)
            list.Add(rID);
        c.run(list);
        // With a parent, 'mine' is named in the question even though its complete removal is
        // refused afterwards: until the user has chosen, the permitted removal from the group is
        // still possible. Without a parent the protected records are taken out before the
        // question.
        EXPECT_EQ(names, c.asked);
        EXPECT_EQ(dialogTexts.empty(), c.asked.isEmpty()) << "no question when nothing is left to delete";
        EXPECT_EQ(Ids(list), c.done);
        EXPECT_EQ(messages.Count(), *c.refusal ? 1 : 0);
        if (*c.refusal) {
            EXPECT_EQ(messages.LastText(), QString::fromLatin1(c.refusal));
        }
        // Checked after each case, since the removal from the group must spare the record just as
        // a refusal does.
        EXPECT_TRUE(Exists(mine));
        EXPECT_TRUE(Exists(boss));
    }
    EXPECT_FALSE(Exists(other));
    EXPECT_EQ(Links(mine), 0) << "the removal from the group took its link";

    // A failed EXPECT does not leave the test, so these statements still run and the next test
    // finds the user and the option as they were. An empty account is written back as NULL, not as
    // an empty string.
    Execute("DELETE FROM AUSER WHERE ID = 96999");
    Execute("UPDATE AOPTION SET \"VALUE\" = '" + admin.toStdString() + "' WHERE \"NAME\" = 'DBADMIN'");
    Execute("UPDATE AUSER SET ACCOUNT_RID = " + (account.isEmpty() ? std::string("NULL") : "'" + account.toStdString() + "'") +
            " WHERE ID = " + user);
}

// The users the program needs: the logged user's own and the administrator's
// (DBADMIN, by name) are refused, and of the users whose login the database
// takes for its administrator (DBADMIN, SYSDBA, the schema's owner) one
// always stays. Items stand for the users' records: AUSER.REG_ID is their RID.
TEST_F(DeletionTest, TheUsersTheProgramNeedsAreRefusedByName)
{
    CDynDatabase& f = Facade();
    const std::string user = std::to_string(f.m_currentUserID);
    const QString admin = f.GetDBAdmin();
    const QString ownRID = f.m_database.SQL2String(QStringLiteral("SELECT REG_ID FROM AUSER WHERE ID = ") +
                                                   QString::fromStdString(user), true);
    const QString ownName = f.m_database.SQL2String(QStringLiteral("SELECT NAME FROM AUSER WHERE ID = ") +
                                                    QString::fromStdString(user), true);
    // The logged user gets a known name, so that a case can make him the administrator by setting
    // DBADMIN to MINE. His name and REG_ID were read above and are restored at the end.
    Execute("UPDATE AUSER SET NAME = 'Mine' WHERE ID = " + user);
    struct Row {
        const char* name;
        std::string id;  // AUSER.ID
    };
    // The names serve as keys of rIDs, where "SYSDBA" and "Sysdba" are two entries. For the rule
    // under test both logins count as administrators, because their case is ignored there.
    const Row users[] = {{"Mine", user}, {"Boss", "96999"}, {"SYSDBA", "96998"}, {"Sysdba", "96997"}, {"Plain", "96996"}};
    Execute("INSERT INTO AUSER (ID, NAME, ABASE) VALUES (96999, 'Boss', 1)");
    Execute("INSERT INTO AUSER (ID, NAME, ABASE) VALUES (96998, 'SYSDBA', 7)");
    Execute("INSERT INTO AUSER (ID, NAME, ABASE) VALUES (96997, 'Sysdba', 8)");
    Execute("INSERT INTO AUSER (ID, NAME, ABASE) VALUES (96996, 'Plain', 1)");
    // The case with the kept administrator first depends on this order by ID as well as on the
    // order of the selection.
    ASSERT_LT(f.m_currentUserID, 96996) << "the logged user comes first";

    const auto deleteRel = [](std::int64_t parent) {
        return [parent](ZqIDList& l) { RID_DeleteRel(&l, parent, 1, 0, reinterpret_cast<void*>(&RemoveLink), nullptr); };
    };
    struct Case {
        const char* name;
        const char* dbAdmin;
        QStringList selected;
        bool inGroup;  // the records are removed from a group they are linked to
        bool complete;  // the user picks the complete removal
        const char* refusal;
        QStringList done;
    };
    // With DBADMIN set to NOBODY, SYSDBA and Sysdba are the two administrators. Selected together,
    // SYSDBA may go because Sysdba is still there, and then Sysdba is refused as the last one,
    // while Plain is not concerned. If a protected user is an administrator himself, he is the one
    // who stays, and the others may go wherever he stands in the selection.
    const Case cases[] = {
        {"the user list's Delete", "BOSS", {"Mine", "Boss", "SYSDBA", "Plain"}, false, true,
         "The logged user's own user and the administrator's user cannot be deleted: 'Mine', 'Boss'.",
         {"SYSDBA", "Plain"}},
        {"the administrator's own user, alone", "Boss", {"Boss"}, false, true,
         "The logged user's own user and the administrator's user cannot be deleted: 'Boss'.", {}},
        {"the last two administrators, no DBADMIN user", "NOBODY", {"SYSDBA", "Sysdba", "Plain"}, false, true,
         "The last user who is an administrator cannot be deleted: 'Sysdba'.", {"SYSDBA", "Plain"}},
        {"one of two administrators", "NOBODY", {"Sysdba"}, false, true, "", {"Sysdba"}},
        // The own user is the administrator too and comes first (by ID and in
        // the selection): he stays, so the other two may both go.
        {"a kept administrator first, two more selected", "MINE", {"Mine", "SYSDBA", "Sysdba"}, false, true,
         "The logged user's own user and the administrator's user cannot be deleted: 'Mine'.", {"SYSDBA", "Sysdba"}},
        // The administrator's user stays, though he comes after the other
        // two (by ID and in the selection): they may both go.
        {"two administrators selected before the kept one", "BOSS", {"Sysdba", "SYSDBA", "Boss"}, false, true,
         "The logged user's own user and the administrator's user cannot be deleted: 'Boss'.", {"Sysdba", "SYSDBA"}},
        {"deleted completely from a group", "BOSS", {"Mine"}, true, true,
         "The logged user's own user and the administrator's user cannot be deleted: 'Mine'.", {}},
        {"only removed from a group", "BOSS", {"Mine", "Boss"}, true, false, "", {"Mine", "Boss"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The option is set anew for each case, since it decides who is protected and who counts
        // as an administrator.
        Execute(std::string("UPDATE AOPTION SET \"VALUE\" = '") + c.dbAdmin + "' WHERE \"NAME\" = 'DBADMIN'");
        // Fresh records for every case, each user's REG_ID pointing at its own.
        const std::int64_t group = AddItem("group");
        std::map<QString, std::int64_t> rIDs;
        for (const Row& r : users) {
            rIDs[QString::fromLatin1(r.name)] = AddItem(r.name);
            // The AUSER rows outlive the cases, because deleting an item does not delete the user
            // it stands for. Pointing REG_ID at a fresh item brings back all five users, even
            // those "deleted" in the case before.
            Execute("UPDATE AUSER SET REG_ID = " + std::to_string(rIDs[QString::fromLatin1(r.name)]) + " WHERE ID = " +
                    r.id);
            if (c.inGroup)
                AddLink(group, rIDs[QString::fromLatin1(r.name)]);
        }
        messages.Clear();
        prepareDialog = [&c](QDialog& dialog) {
            for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
                if (c.complete && radio->text() == QStringLiteral("Complete remove from database"))
                    radio->setChecked(true);
        };
        ZqIDList list;
        // The selection keeps the order written in the case. It decides which of two
        // administrators is refused as the last, so it must not be sorted.
        for (const QString& name : c.selected)
            list.Add(rIDs[name]);
        if (c.inGroup)
            deleteRel(group)(list);
        else
            RID_Delete(&list, 0);

        // The expected names are turned into this case's records in the order in which the run
        // should finish them, since Ids(list) is compared with its order.
        std::vector<std::int64_t> done;
        for (const QString& name : c.done)
            done.push_back(rIDs[name]);
        EXPECT_EQ(Ids(list), done);
        EXPECT_EQ(messages.Count(), *c.refusal ? 1 : 0);
        if (*c.refusal) {
            EXPECT_EQ(messages.LastText(), QString::fromLatin1(c.refusal));
        }
        // From a group no record disappears, whether it was refused or merely unlinked. Otherwise
        // a selected record still exists exactly when it is not among those done: in the third
        // case Sysdba stays, and SYSDBA and Plain are gone.
        for (const QString& name : c.selected)
            EXPECT_EQ(Exists(rIDs[name]), c.inGroup || !c.done.contains(name)) << name.toStdString();
    }

    // The four added users would count in later tests, two of them as administrators, so they are
    // removed. After that the option and the logged user's row get their saved values back, with
    // NULL where REG_ID was empty.
    Execute("DELETE FROM AUSER WHERE ID IN (96999, 96998, 96997, 96996)");
    Execute("UPDATE AOPTION SET \"VALUE\" = '" + admin.toStdString() + "' WHERE \"NAME\" = 'DBADMIN'");
    Execute("UPDATE AUSER SET REG_ID = " + (ownRID.isEmpty() ? std::string("NULL") : ownRID.toStdString()) +
            ", NAME = '" + ownName.toStdString() + "' WHERE ID = " + user);
}

} // namespace
