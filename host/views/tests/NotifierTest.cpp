// Record-change notices: immediate ones skip their sender; journal notices
// are coalesced per rID, delivered when idle, and not echoed for this
// program's own changes.
#include "ViewsTestSupport.h"

#include "host/HostContext.h"
#include "host/views/CRecordNotifier.h"

#include "facade/CDynDatabase.h"
#include "facade/RecordChangedEvent.h"

#include <QApplication>
#include <QPointer>

using namespace zq::viewstest;
using zq::host::views::Notifier;

class NotifierTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        folder = zq::host::Services()->OpenRecord(Folder);
        leaf = zq::host::Services()->OpenRecord(Leaf);
        manager = zq::host::Services()->OpenView(zq::viewsfixture::ManagerView);
        ASSERT_TRUE(folder && leaf && manager);
        Pump(10);
        views = CountingViews(folder) + CountingViews(leaf) + CountingViews(manager);
        ASSERT_GE(views.size(), 3);
        for (QWidget* v : views)
            v->setProperty("notices", 0);
    }
    void TearDown() override
    {
        const int on = 1;
        Notifier().Enable(&on);
        if (manager)
            manager->close();
        ViewsTest::TearDown();
    }
    // The cache refresh's message 2006, posted `times` times.
    static void Post(std::int64_t rID, int times)
    {
        for (int i = 0; i < times; ++i)
            QCoreApplication::postEvent(&JournalNotifier(), new zq::facade::RecordChangedEvent(rID));
    }
    int Total() const
    {
        int n = 0;
        for (QWidget* v : views)
            n += v->property("notices").toInt();
        return n;
    }
    QPointer<QWidget> folder, leaf, manager;
    QList<QWidget*> views;
};

TEST_F(NotifierTest, ImmediateNoticeReachesEveryWindowButTheSender)
{
    QWidget* sender = views.front();
    zq::host::Services()->NotifyRecordChanged(Leaf, sender);
    for (QWidget* v : views) {
        SCOPED_TRACE(v->metaObject()->className());
        EXPECT_EQ(v->property("notices").toInt(), v == sender ? 0 : 1);
        if (v != sender) {
            EXPECT_EQ(v->property("lastRID").toLongLong(), Leaf);
            EXPECT_EQ(v->property("lastLocal").toInt(), 1);
            EXPECT_EQ(v->property("lastOID").toLongLong(), 900);
        }
    }
    // Registering a window again adds nothing.
    const int windows = Notifier().WindowCount();
    zq::host::Services()->RegisterChangeWindow(sender);
    EXPECT_EQ(Notifier().WindowCount(), windows);
}

TEST_F(NotifierTest, ThreePostsOfOneRecordDeliverOnce)
{
    Execute("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1022 WHERE ID = 90006");
    UpdateCacheNow(Facade());
    Post(Folder2, 3);
    Pump(50);
    for (QWidget* v : views) {
        SCOPED_TRACE(v->metaObject()->className());
        EXPECT_EQ(v->property("notices").toInt(), 1);
        EXPECT_EQ(v->property("lastRID").toLongLong(), Folder2);
        EXPECT_EQ(v->property("lastLocal").toInt(), 0);
    }
    EXPECT_EQ(Notifier().PendingCount(), 0);
}

TEST_F(NotifierTest, OwnChangesAreNotEchoedFromTheJournal)
{
    Execute("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1023 WHERE ID = 90002");
    UpdateCacheNow(Facade());
    zq::host::Services()->NotifyRecordChanged(Leaf, nullptr);
    const int afterOwn = Total();
    EXPECT_EQ(afterOwn, views.size());
    Post(Leaf, 2);
    Pump(50);
    EXPECT_EQ(Total(), afterOwn);  // the refresh sees the same UPDATE_TIME again
    // Another user's later change of the same record is announced.
    Pump(20);
    Execute("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1021 WHERE ID = 90002");
    UpdateCacheNow(Facade());
    Post(Leaf, 1);
    Pump(50);
    EXPECT_EQ(Total(), afterOwn + views.size());
    // A write of this program's own connection that it did not announce (a
    // text or a link of the record stamps its registration) comes back from
    // the journal unannounced too.
    ASSERT_TRUE(Facade().m_database.ExecuteSQL(QStringLiteral("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1021 WHERE ID = 90002")));
    UpdateCacheNow(Facade());
    Post(Leaf, 1);
    Pump(50);
    EXPECT_EQ(Total(), afterOwn + views.size());
}

TEST_F(NotifierTest, QueuedNoticesWaitWhileDisabledOrWhileTheUserTypes)
{
    const int off = 0;
    EXPECT_EQ(Notifier().Enable(&off), 1);
    // Another client writes the folder (this program may have written it last).
    Execute("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = DEFAULT_LANGUAGE WHERE ID = 90001");
    UpdateCacheNow(Facade());
    Post(Folder, 1);
    Pump(30);
    EXPECT_EQ(Total(), 0);
    EXPECT_EQ(Notifier().PendingCount(), 1);
    // Immediate notices are not affected by the switch.
    zq::host::Services()->NotifyRecordChanged(Folder2, nullptr);
    EXPECT_EQ(Total(), views.size());

    bool typing = true;
    Notifier().SetInputPending([&typing] { return typing; });
    const int on = 1;
    Notifier().Enable(&on);
    Pump(120);
    EXPECT_EQ(Notifier().PendingCount(), 1);
    typing = false;
    Pump(150);
    EXPECT_EQ(Notifier().PendingCount(), 0);
    EXPECT_EQ(Total(), 2 * views.size());
}

TEST_F(NotifierTest, ClosedWindowsAreDroppedAtTheNextDelivery)
{
    const int before = Notifier().WindowCount();
    leaf->close();
    Pump(20);
    views = CountingViews(folder) + CountingViews(manager);
    zq::host::Services()->NotifyRecordChanged(Folder, nullptr);
    EXPECT_LT(Notifier().WindowCount(), before);
    EXPECT_EQ(Total(), views.size());
}

TEST_F(NotifierTest, NotifyRecordsChangedAnnouncesEachRecordOnce)
{
    ZqIDList none;
    EXPECT_EQ(zq::host::Services()->NotifyRecordsChanged(&none, 1), 0);
    EXPECT_EQ(Total(), 0);
    ZqIDList two {Folder, Leaf};
    EXPECT_EQ(zq::host::Services()->NotifyRecordsChanged(&two, 0), 2);
    EXPECT_EQ(Total(), 2 * views.size());
}
