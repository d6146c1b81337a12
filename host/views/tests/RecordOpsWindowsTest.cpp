// Record operations seen from the open windows: a record open in a record
// window is refused when the caller asks for the open-record check, and once
// the caller passes the changed records on (with a cache refresh) the caches
// and every open window know the new state at once, without waiting for the
// watchdog's next tick.
#include "ViewsTestSupport.h"

#include "host/HostContext.h"
#include "host/recordops/RecordBatch.h"
#include "host/recordops/tests/AnsweringProgress.h"

#include "facade/CDynDatabase.h"

#include <QPointer>

#include <memory>
#include <vector>

using namespace zq::viewstest;

namespace {

int Umask(std::int64_t rID, bool useCache)
{
    s_Registration reg;
    Facade().rID2RElem(rID, reg, useCache);
    return reg.UMASK;
}

class RecordOpsWindowsTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        zq::host::recordops::SetProgressFactory(
            [this] { return std::make_unique<zq::recopstest::AnsweringProgress>(questions); });
    }
    void TearDown() override
    {
        // Every record unlocked again for the other tests.
        Execute("UPDATE REGISTRATION SET UMASK = 1 WHERE ID IN (" + std::to_string(Folder) + ", "
                + std::to_string(Folder2) + ", " + std::to_string(Leaf) + ")");
        UpdateCacheNow(Facade());
        zq::host::recordops::SetProgressFactory({});
        ViewsTest::TearDown();
    }
    QStringList questions;
};

TEST_F(RecordOpsWindowsTest, OpenRecordIsRefusedWhenTheCallerChecks)
{
    QWidget* window = zq::host::Services()->OpenRecord(Folder);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(zq::test::WaitFor([window] { return window->isVisible(); }));
    ZqIDList list;
    list.Add(Folder);
    list.Add(Folder2);

    zq::host::Services()->RID_Lock(&list, 1, 1);

    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], Folder2);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("ERROR: Record is opened"))) << qPrintable(questions[0]);
    EXPECT_EQ(Umask(Folder, false), 1);
    EXPECT_EQ(Umask(Folder2, false), 0);

    // Without the check (a record form changing its own record) the open record is changed.
    ZqIDList own;
    own.Add(Folder);
    zq::host::Services()->RID_Lock(&own, 1, 0);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(Umask(Folder, false), 0);
}

TEST_F(RecordOpsWindowsTest, CachesAndOpenWindowsSeeTheChangeAtOnce)
{
    QPointer<QWidget> leaf = zq::host::Services()->OpenRecord(Leaf);
    QPointer<QWidget> manager = zq::host::Services()->OpenView(zq::viewsfixture::ManagerView);
    ASSERT_TRUE(leaf && manager);
    QList<QWidget*> views;
    ASSERT_TRUE(zq::test::WaitFor([&] {
        views = CountingViews(leaf) + CountingViews(manager);
        return views.size() >= 2;
    }));
    for (QWidget* v : views)
        v->setProperty("notices", 0);
    ASSERT_EQ(Umask(Leaf, true), 1);

    ZqIDList list;
    list.Add(Leaf);
    zq::host::Services()->RID_Lock(&list, 1, 0);
    ASSERT_EQ(list.size(), 1u);
    // What every caller does next: pass the changed records on, with a cache refresh.
    zq::host::Services()->NotifyRecordsChanged(&list, 1);

    EXPECT_EQ(Umask(Leaf, true), 0) << "the cached registration row is stale";
    for (QWidget* v : views) {
        SCOPED_TRACE(v->metaObject()->className());
        EXPECT_EQ(v->property("notices").toInt(), 1);
        EXPECT_EQ(v->property("lastRID").toLongLong(), Leaf);
        EXPECT_EQ(v->property("lastUMASK").toInt(), 0) << "the notice carried the old registration row";
    }
    if (manager)
        manager->close();
}

} // namespace
