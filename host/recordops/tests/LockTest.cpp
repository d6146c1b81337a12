// Locking and unlocking: the UMASK bit, one record without a progress window,
// several with one, and records the user may not change.
#include "RecordOpsTestSupport.h"

#include "host/HostContext.h"
#include "host/recordops/RecordLock.h"

#include "facade/CDynDatabase.h"

using namespace zq::recopstest;
using zq::host::recordops::RID_Lock;

namespace {

class LockTest : public RecordOpsTest {
protected:
    std::int64_t Umask(std::int64_t rID)
    {
        return Count("SELECT UMASK FROM REGISTRATION WHERE ID = " + std::to_string(rID));
    }
    void SetUmask(std::int64_t rID, int umask)
    {
        Execute("UPDATE REGISTRATION SET UMASK = " + std::to_string(umask) + " WHERE ID = " + std::to_string(rID));
    }
};

TEST_F(LockTest, FlipsOnlyBitZeroAndListsEveryRecord)
{
    struct Case {
        int before;
        int lock;
        int after;
    };
    const Case cases[] = {{1, 1, 0}, {0, 0, 1}, {7, 1, 6}, {6, 0, 7}, {0, 1, 0}, {1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "UMASK " << c.before << " lock " << c.lock);
        const std::int64_t rID = AddItem("lockable");
        SetUmask(rID, c.before);
        ZqIDList list;
        list.Add(rID);
        zq::host::Services()->RID_Lock(&list, c.lock, 0);
        EXPECT_EQ(Umask(rID), c.after);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0], rID);
    }
    EXPECT_EQ(progress.windows, 0) << "one record needs no progress window";
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(LockTest, SeveralRecordsRunWithProgressAndCancel)
{
    const std::int64_t a = AddItem("a");
    const std::int64_t b = AddItem("b");
    ZqIDList list;
    list.Add(a);
    list.Add(b);
    progress.cancelAtStep = 1;

    RID_Lock(&list, 1, 0);

    EXPECT_EQ(progress.windows, 1);
    ASSERT_FALSE(progress.shown.empty());
    EXPECT_EQ(progress.shown[0].caption, QStringLiteral("Locking record"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(Umask(a), 0);
    EXPECT_EQ(Umask(b), 1);
}

TEST_F(LockTest, RefusesVanishedRecords)
{
    const std::int64_t a = AddItem("a");
    const std::int64_t gone = AddItem("gone");
    Execute("DELETE FROM REGISTRATION WHERE ID = " + std::to_string(gone));

    ZqIDList one;
    one.Add(gone);
    RID_Lock(&one, 1, 0);
    EXPECT_TRUE(one.empty());
    EXPECT_EQ(messages.LastText(), QStringLiteral("ERROR: Record no longer exists"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM REGISTRATION WHERE ID = " + std::to_string(gone)), 0);

    ZqIDList two;
    two.Add(gone);
    two.Add(a);
    progress.answers = {1};
    RID_Lock(&two, 1, 0);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0], a);
    EXPECT_EQ(Umask(a), 0);
}

TEST_F(LockTest, RefusesAnotherUsersRecordUnlessAdministrator)
{
    const std::int64_t foreign = AddItem("foreign", Facade().m_currentUserID + 1000);
    ZqIDList list;
    list.Add(foreign);
    RID_Lock(&list, 1, 0);
    if (Facade().IsDBAdmin()) {
        EXPECT_EQ(list.size(), 1u) << "the administrator may lock any record";
        EXPECT_EQ(Umask(foreign), 0);
    } else {
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(messages.LastText(), QStringLiteral("ERROR: Access denied"));
        EXPECT_EQ(Umask(foreign), 1);
    }
}

} // namespace
