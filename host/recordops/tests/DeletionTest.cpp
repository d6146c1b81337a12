// Deletion of records: links and graph in one transaction per record, the
// confirmation, failures in the middle and at the end of a list, refused
// records (vanished, another user's) and removal from a parent.
#include "RecordOpsTestSupport.h"

#include "host/HostContext.h"
#include "host/recordops/RecordDeletion.h"

#include "facade/CDBObject.h"
#include "facade/CDynDatabase.h"

#include <QDialog>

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
    AddLink(keep, a);
    AddLink(keep, b);
    AddLink(a, keep);
    ZqIDList list = List({a, b});

    zq::host::Services()->RID_Delete(&list, 0);

    EXPECT_EQ(Ids(list), (std::vector<std::int64_t> {a, b}));
    EXPECT_FALSE(Exists(a));
    EXPECT_FALSE(Exists(b));
    EXPECT_TRUE(Exists(keep));
    EXPECT_EQ(Links(keep), 0) << "links to and from the deleted records go with them";
    ASSERT_FALSE(dialogTexts.empty());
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
    EXPECT_EQ(progress.windows, 0);
    ASSERT_GE(dialogTexts.size(), 3u);
    EXPECT_EQ(dialogTexts[0], QStringLiteral("How do you want to delete the 1 selected record ?"));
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
    if (kind == "boom")
        bad = AddItem("boom");
    else if (kind == "foreign")
        bad = AddItem("foreign", Facade().m_currentUserID + 1000);
    else {
        bad = AddItem("vanished");
        Execute("DELETE FROM REGISTRATION WHERE ID = " + std::to_string(bad));
    }
    AddLink(AddItem("holder"), bad);
    const std::int64_t after = AddItem("after");
    ZqIDList list = c.badIsLast ? List({first, bad}) : List({first, bad, after});
    progress.answers = {c.answer};

    RID_Delete(&list, 1);

    std::vector<std::int64_t> expected {first};
    if (c.afterDone)
        expected.push_back(after);
    EXPECT_EQ(Ids(list), expected);
    EXPECT_FALSE(Exists(first));
    EXPECT_EQ(Exists(after), !c.afterDone);
    if (kind != "vanished") {
        EXPECT_TRUE(Exists(bad)) << "the failed record keeps everything";
    } else {
        EXPECT_EQ(Count("SELECT COUNT(*) FROM REGISTRATION WHERE ID = " + std::to_string(bad)), 0)
            << "a vanished record is never re-created";
    }
    if (kind == "boom") {
        EXPECT_EQ(Links(bad), 1) << "its links are rolled back with it";
    }
    const auto questions = progress.Questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].enabled, c.questionMask);
    EXPECT_TRUE(questions[0].text.contains(QString::fromLatin1(c.questionStart))) << qPrintable(questions[0].text);
    EXPECT_EQ(questions[0].text.endsWith(QStringLiteral("\r\n\r\nContinue with next record ?")), !c.badIsLast);
    if (kind != "vanished") {
        EXPECT_EQ(questions[0].caption, QStringLiteral("'%1'").arg(QString::fromLatin1(c.bad)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeletionFailureTest,
    ::testing::Values(FailureCase {"DbErrorMiddleOk", "boom", false, 1, true, 3, "This item is kept"},
                      FailureCase {"DbErrorMiddleCancel", "boom", false, 2, false, 3, "This item is kept"},
                      FailureCase {"DbErrorLast", "boom", true, 2, false, 2, "This item is kept"},
                      FailureCase {"VanishedMiddleOk", "vanished", false, 1, true, 3, "ERROR: Record no longer exists"},
                      FailureCase {"ForeignMiddleCancel", "foreign", false, 2, false, 3, "ERROR: Access denied"},
                      FailureCase {"ForeignLast", "foreign", true, 2, false, 2, "ERROR: Access denied"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(DeletionTest, CancelDuringTheRunStopsBeforeTheNextRecord)
{
    const std::int64_t a = AddItem("a");
    const std::int64_t b = AddItem("b");
    ZqIDList list = List({a, b});
    progress.cancelAtStep = 1;

    RID_Delete(&list, 0);

    EXPECT_EQ(Ids(list), (std::vector<std::int64_t> {a}));
    EXPECT_TRUE(Exists(b));
}

// The caller's removal from the parent: deletes the link between them.
void RemoveLink(const s_Registration* parent, const s_Registration* record, void*)
{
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
    EXPECT_EQ(dialogTexts[1], QStringLiteral("Remove from destination 'parent' [checked]"));
    EXPECT_TRUE(Exists(b));
    EXPECT_EQ(Links(b), 0);

    // Without a parent: complete removal, with or without the dialog.
    list = List({b});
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
    RID_DeleteRel(&list, parent, 0, 0, reinterpret_cast<void*>(+[](const s_Registration*, const s_Registration*, void* n) {
                      ++*static_cast<int*>(n);
                  }),
                  &calls);
    EXPECT_TRUE(list.empty());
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
    EXPECT_EQ(dialogTexts[0], QStringLiteral("How do you want to delete the 0 selected record ?"));
}

TEST_F(DeletionTest, ARecordsWorkRolledBackLeavesTheCachesAsTheDatabaseIs)
{
    // The record's rows are deleted (and dropped from this client's caches)
    // and an option written, then its transaction fails: the caches get back
    // what the database kept.
    CDynDatabase& f = Facade();
    const std::int64_t rID = AddItem("undone");
    f.m_tableList.GetBase(900)->DBLoad(f.m_database, rID); // the items are loaded once (cache type 2)
    ASSERT_TRUE(f.m_tabRegistration.IsCached(rID));
    ASSERT_TRUE(f.m_tableList.GetBase(900)->IsCached(rID));
    QString before;
    f.m_tabAOption.GetValue(before, f.m_database, QStringLiteral("DBSTATUS"), true);

    zq::host::recordops::BatchSteps steps;
    steps.work = [&](std::int64_t record, ZqIDList&) -> bool {
        CDBObject graph(&f);
        EXPECT_EQ(graph.DeleteObject(record, true, false), 0);
        EXPECT_TRUE(f.m_tabAOption.SetValue(f.m_database, QStringLiteral("DBSTATUS"), QStringLiteral("9")));
        CDBException e(SQL_ERROR);
        e.m_strError = QStringLiteral("the last step failed");
        throw e;
    };
    zq::host::recordops::BatchVariant variant;
    variant.logName = QStringLiteral("Test");
    variant.errorMode = zq::host::recordops::ErrorMode::OkOnly;
    ZqIDList done;
    EXPECT_EQ(zq::host::recordops::RunBatch(f, {rID}, done, variant, steps), 0);

    EXPECT_TRUE(Exists(rID));
    EXPECT_TRUE(f.m_tabRegistration.IsCached(rID));
    EXPECT_TRUE(f.m_tableList.GetBase(900)->IsCached(rID));
    QString after;
    EXPECT_EQ(f.m_tabAOption.GetValue(after, f.m_database, QStringLiteral("DBSTATUS"), true), before);
    ASSERT_FALSE(progress.shown.empty());
    EXPECT_EQ(progress.shown.back().text, "the last step failed");
}

} // namespace
