// Moving and copying links: the question, a target already linked, the
// reverse orientation, refused records.
#include "RecordOpsTestSupport.h"

#include "host/HostContext.h"
#include "host/recordops/RecordLinks.h"

#include "facade/CDynDatabase.h"

using namespace zq::recopstest;
using zq::host::recordops::RID_MoveRel;

namespace {

class LinksTest : public RecordOpsTest {
protected:
    // Counts one direction only: a link stored from to to from is not included. A result of 2
    // would reveal a duplicate link.
    std::int64_t LinkCount(std::int64_t from, std::int64_t to)
    {
        return Count("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REG_ID = " + std::to_string(from)
                     + " AND LINK_REG_ID = " + std::to_string(to) + " AND REL_INDEX = 77");
    }
};

// Starts with from->a, from->b and to->b. Moving both records rewrites the first link to to->a and
// drops the second, as to->b already exists.
TEST_F(LinksTest, MoveRewritesTheLinkAndListsParentsAndRecords)
{
    const std::int64_t from = AddItem("from");
    const std::int64_t to = AddItem("to");
    const std::int64_t a = AddItem("a");
    const std::int64_t b = AddItem("b");
    AddLink(from, a);
    AddLink(from, b);
    AddLink(to, b);  // already linked to the target
    ZqIDList list;
    list.Add(a);
    list.Add(b);

    zq::host::Services()->RID_MoveRel(&list, from, to, 77, 0, 0, 1, 1);

    ASSERT_FALSE(progress.Questions().empty());
    EXPECT_EQ(progress.Questions()[0].text, QStringLiteral("Move 2 records to 'to' ?"));
    EXPECT_EQ(progress.Questions()[0].enabled, 3);
    EXPECT_EQ(LinkCount(from, a), 0);
    EXPECT_EQ(LinkCount(to, a), 1);
    EXPECT_EQ(LinkCount(from, b), 0);
    EXPECT_EQ(LinkCount(to, b), 1) << "no second link to a parent already linked";
    // Both parents come first, then the records that gained a link; b is left out because the
    // target already had it.
    EXPECT_EQ(Ids(list), (std::vector<std::int64_t> {from, to, a}));
}

// The source is passed as 0 in both calls, and the existing link from->a must survive the copy.
TEST_F(LinksTest, CopyKeepsOldLinksAndReverseLinksTheOtherWay)
{
    const std::int64_t from = AddItem("from");
    const std::int64_t to = AddItem("to");
    const std::int64_t a = AddItem("a");
    AddLink(from, a);
    ZqIDList list;
    list.Add(a);

    RID_MoveRel(&list, 0, to, 77, 0, 1, 0, 0);
    EXPECT_EQ(LinkCount(from, a), 1);
    EXPECT_EQ(LinkCount(to, a), 1);
    EXPECT_EQ(Ids(list), (std::vector<std::int64_t> {to, a}));

    // The first call replaced the list's content with {to, a}, so it is refilled with the record
    // alone.
    list.RemoveAll();
    list.Add(a);
    // The first flag after 77 swaps the direction: the new row has a in REG_ID and to in
    // LINK_REG_ID.
    RID_MoveRel(&list, 0, to, 77, 1, 1, 0, 0);
    EXPECT_EQ(LinkCount(a, to), 1);
    // Parent first, then record, as before; with the link reversed a is both, so it appears twice.
    EXPECT_EQ(Ids(list), (std::vector<std::int64_t> {a, a}));
}

TEST_F(LinksTest, CancelledQuestionAndRefusedRecordsChangeNothing)
{
    const std::int64_t to = AddItem("to");
    const std::int64_t a = AddItem("a");
    const std::int64_t foreign = AddItem("foreign", Facade().m_currentUserID + 1000);
    ZqIDList list;
    list.Add(a);
    // Answer 2 cancels the opening question; the list comes back empty, unlike a cancelled
    // language choice, which keeps it.
    progress.answers = {2};
    RID_MoveRel(&list, 0, to, 77, 0, 1, 1, 0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(LinkCount(to, a), 0);

    // Drops the earlier answers and recorded questions. The list needs no clearing, since the
    // cancelled run emptied it.
    progress = {};
    list.Add(foreign);
    list.Add(a);
    // The first 1 accepts the copy, the second continues after the refusal of foreign.
    progress.answers = {1, 1};
    RID_MoveRel(&list, 0, to, 77, 0, 1, 1, 0);
    EXPECT_EQ(LinkCount(to, foreign), 0);
    EXPECT_EQ(LinkCount(to, a), 1);
    EXPECT_EQ(Ids(list), (std::vector<std::int64_t> {to, a}));

    // A target that is gone is refused before any record.
    const std::int64_t gone = AddItem("gone");
    Execute("DELETE FROM REGISTRATION WHERE ID = " + std::to_string(gone));
    progress = {};
    list.RemoveAll();
    list.Add(a);
    RID_MoveRel(&list, 0, gone, 77, 0, 1, 0, 0);
    EXPECT_TRUE(list.empty());
    // Counts by REG_ID alone, so a link from the missing target to any record under any index
    // would show up.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REG_ID = " + std::to_string(gone)), 0);
}

} // namespace
