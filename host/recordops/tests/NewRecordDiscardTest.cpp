// New records closed untouched: removed with their registration and links,
// quietly; a record that was saved, locked or linked since, or is not the
// user's to change, stays.
#include "RecordOpsTestSupport.h"

#include "host/HostContext.h"
#include "host/recordops/RecordDeletion.h"

#include "facade/CDynDatabase.h"
#include "ui/frames/FrameServices.h"
#include "ui/frames/NewRecords.h"

using namespace zq::recopstest;

namespace {

class NewRecordDiscard : public RecordOpsTest {
protected:
    void SetUp() override
    {
        RecordOpsTest::SetUp();
        // What the program's frame hooks give the framework.
        zq::frames::SetServices(zq::host::Services());
        zq::frames::SetNewRecordDiscarder(zq::host::recordops::DiscardNewRecord);
    }
    void TearDown() override
    {
        zq::frames::SetNewRecordDiscarder(nullptr);
        RecordOpsTest::TearDown();
    }
};

TEST_F(NewRecordDiscard, AnUntouchedNewRecordGoesWithItsWindowAndNothingElseDoes)
{
    enum Meanwhile { Nothing, Saved, Locked, Linked };  // between New and the close
    struct Case {
        const char* name;
        bool foreign;  // another user's record
        Meanwhile meanwhile;
        bool marked;
        bool gone;
    };
    const Case cases[] = {
        {"untouched", false, Nothing, true, true},
        {"saved", false, Saved, true, false},
        {"locked", false, Locked, true, false},
        {"linked to another record meanwhile", false, Linked, true, false},
        {"not made by New", false, Nothing, false, false},
        {"not the user's to change", true, Nothing, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t holder = AddItem("holder");
        const std::int64_t made = AddItem("made", c.foreign ? Facade().m_currentUserID + 1000 : 0);
        // What the journal's triggers write into the program's own tables.
        const std::string item = std::to_string(made);
        Execute("UPDATE T_ITEM SET UPDATE_TIME = TIMESTAMP '2026-01-01 10:00:00' WHERE ID = " + item);
        AddLink(holder, made);  // what New gave it: a link from the record it was made under
        AddLink(made, holder);
        if (c.marked)
            zq::frames::MarkNewRecord(made);
        EXPECT_EQ(zq::frames::IsMarkedNewRecord(made), c.marked);
        if (c.meanwhile == Saved)
            Execute("UPDATE T_ITEM SET NAME = 'named', UPDATE_TIME = TIMESTAMP '2026-01-01 10:00:01' WHERE ID = " + item);
        if (c.meanwhile == Locked)
            Execute("UPDATE REGISTRATION SET UMASK = 0 WHERE ID = " + item);
        if (c.meanwhile == Linked)
            AddLink(AddItem("other"), made);

        zq::frames::RecordWindowClosed(made);

        EXPECT_FALSE(zq::frames::IsMarkedNewRecord(made)) << "the mark goes with the window";
        EXPECT_EQ(Exists(made), !c.gone);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM REGISTRATION WHERE ID = " + std::to_string(made)), c.gone ? 0 : 1);
        if (c.gone) {
            EXPECT_EQ(Links(made), 0) << "its links go with it";
        }
        EXPECT_TRUE(Exists(holder));
        EXPECT_TRUE(dialogTexts.empty()) << "nothing is asked";
        EXPECT_EQ(progress.windows, 0) << "no progress window comes up";
        EXPECT_EQ(messages.Count(), 0);
    }
}

} // namespace
