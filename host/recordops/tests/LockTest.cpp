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
    // Returns the whole mask, not just bit 0, so a change to any other bit is noticed too.
    std::int64_t Umask(std::int64_t rID)
    {
        return Count("SELECT UMASK FROM REGISTRATION WHERE ID = " + std::to_string(rID));
    }
    void SetUmask(std::int64_t rID, int umask)
    {
        Execute("UPDATE REGISTRATION SET UMASK = " + std::to_string(umask) + " WHERE ID = " + std::to_string(rID));
    }
};

// Locking clears bit 0 and unlocking sets it: 7 (binary 111) locked gives 6 (110), and 6 unlocked
// gives 7. The last two cases repeat a state the record already has, which must leave the mask
// alone and still list the record.
TEST_F(LockTest, FlipsOnlyBitZeroAndListsEveryRecord)
{
    struct Case {
        int before;
        int lock;
        int after;
    };
    const Case cases[] = {{1, 1, 0}, {0, 0, 1}, {7, 1, 6}, {6, 0, 7}, {0, 1, 0}, {1, 0, 1}};
    for (const Case& c : cases) {
        // Names the case in a failure message, as all cases share the same checks.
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
    // Checked after the loop, so it covers all six single-record runs together.
    EXPECT_EQ(progress.windows, 0) << "one record needs no progress window";
    EXPECT_EQ(messages.Count(), 0);
}

// Cancelling at step 1 stops the run after a: its mask drops from 1 to 0, while b keeps 1 and
// leaves the list. Work already done is not undone.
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

// The same missing record is tried alone, where the refusal arrives as a message, and then in a
// list, where it becomes a question in the progress run.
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
    // The refused lock must not bring the deleted row back.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM REGISTRATION WHERE ID = " + std::to_string(gone)), 0);

    ZqIDList two;
    // The missing record goes first, so a can only be locked if the run continues past it.
    two.Add(gone);
    two.Add(a);
    progress.answers = {1};
    RID_Lock(&two, 1, 0);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0], a);
    EXPECT_EQ(Umask(a), 0);
}

// An ordinary user is refused another user's record, alone (a message) and
// among others (the run's question), saying which right he lacks and whose
// record it is; nothing changes. The administrator locks it.
TEST_F(LockTest, RefusesAnotherUsersRecordUnlessAdministrator)
{
    const std::int64_t stranger = Facade().m_currentUserID + 1000;  // no user row: named by its number
    const std::int64_t foreign = AddItem("foreign", stranger);
    const std::int64_t own = AddItem("own");
    const QString refusal = QStringLiteral("ERROR: Access denied. You may not change the owner or the lock of this "
                                           "record. It is owned by the user %1; you are neither its owner nor a "
                                           "member of its group.")
                                .arg(stranger);
    {
        // Takes the administrator's rights away until the end of this block; the lock after the
        // block depends on them being back.
        const NotAdministrator ordinary;
        ZqIDList one = List({foreign});
        RID_Lock(&one, 1, 0);
        EXPECT_TRUE(one.empty());
        EXPECT_EQ(messages.LastText(), refusal);
        // Bit 0 is still set, so the record stayed unlocked.
        EXPECT_EQ(Umask(foreign), 1);

        ZqIDList several = List({foreign, own});
        // Continues after the refusal of foreign, so that own is still reached and locked.
        progress.answers = {1};
        RID_Lock(&several, 1, 0);
        EXPECT_EQ(Ids(several), std::vector<std::int64_t> {own});
        const auto questions = progress.Questions();
        ASSERT_EQ(questions.size(), 1u);
        // Inside a run the same refusal text is followed by the question whether to go on; for a
        // single record it stands alone.
        EXPECT_EQ(questions[0].text, refusal + QStringLiteral("\r\n\r\nContinue with next record ?"));
        EXPECT_EQ(questions[0].caption, QStringLiteral("'foreign'"));
        EXPECT_EQ(Umask(foreign), 1);
        EXPECT_EQ(Umask(own), 0);
    }
    // A fresh list is needed, since the refused run emptied the first one and the second holds
    // only own.
    ZqIDList list = List({foreign});
    RID_Lock(&list, 1, 0);
    EXPECT_EQ(Ids(list), std::vector<std::int64_t> {foreign}) << "the administrator may lock any record";
    EXPECT_EQ(Umask(foreign), 0);
}

} // namespace
