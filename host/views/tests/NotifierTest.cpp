// Record-change notices: immediate ones skip their sender; journal notices
// are coalesced per rID, delivered when idle (and at rest, without keeping
// the user-interface thread busy while they wait), and not echoed for this
// program's own changes.
#include "ViewsTestSupport.h"

#include "host/HostContext.h"
#include "host/views/CRecordNotifier.h"

#include "facade/CDynDatabase.h"
#include "facade/RecordChangedEvent.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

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
        ASSERT_TRUE(zq::test::WaitFor([this] {
            views = CountingViews(folder) + CountingViews(leaf) + CountingViews(manager);
            return views.size() >= 3;
        }));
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
    // Handles the journal notices posted since the mark (the cache refresh
    // may have posted more) and all they lead to: the facade's notifier
    // hands them to the windows' one, which takes every queued rID
    // (delivers it or drops it).
    struct Mark {
        int received = JournalNotifier().ReceivedCount();
    };
    static bool Handled(const Mark& mark, int posts)
    {
        return zq::test::HandlePending() && JournalNotifier().ReceivedCount() >= mark.received + posts
            && Notifier().PendingCount() == 0;
    }
    // Waits until the database clock has passed the record's stamp: a write
    // from now on is stamped later (stamps count milliseconds).
    static bool ClockPastStamp(std::int64_t rID)
    {
        const QString sql = QStringLiteral("SELECT IIF(CAST('NOW' AS TIMESTAMP) > UPDATE_TIME, 1, 0) FROM REGISTRATION "
                                           "WHERE ID = %1").arg(rID);
        return zq::test::WaitFor([&] { return Facade().m_database.SQL(sql, true) == 1; });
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
    const Mark mark;
    Post(Folder2, 3);
    ASSERT_TRUE(Handled(mark, 3));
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
    const Mark echo;
    Post(Leaf, 2);
    ASSERT_TRUE(Handled(echo, 2));
    EXPECT_EQ(Total(), afterOwn);  // the refresh sees the same UPDATE_TIME again
    // Another user's later change of the same record is announced.
    ASSERT_TRUE(ClockPastStamp(Leaf));
    Execute("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1021 WHERE ID = 90002");
    UpdateCacheNow(Facade());
    const Mark other;
    Post(Leaf, 1);
    ASSERT_TRUE(Handled(other, 1));
    EXPECT_EQ(Total(), afterOwn + views.size());
    // A write of this program's own connection that it did not announce (a
    // text or a link of the record stamps its registration) comes back from
    // the journal unannounced too (stamped later, so not taken for the echo
    // of the last notice).
    ASSERT_TRUE(ClockPastStamp(Leaf));
    ASSERT_TRUE(Facade().m_database.ExecuteSQL(QStringLiteral("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1022 WHERE ID = 90002")));
    UpdateCacheNow(Facade());
    const Mark own;
    Post(Leaf, 1);
    ASSERT_TRUE(Handled(own, 1));
    EXPECT_EQ(Total(), afterOwn + views.size());
}

// A record another user deletes after this program announced it is
// announced when the refresh hears of it: gone, it can be no echo of the
// notice before. Its notice names no table.
TEST_F(NotifierTest, ARecordAnotherUserDeletesAfterAnOwnNoticeIsAnnounced)
{
    zq::host::Services()->NotifyRecordChanged(Folder2, nullptr);
    const int afterOwn = Total();
    ASSERT_EQ(afterOwn, views.size());
    Execute("DELETE FROM T_ITEM WHERE REG_ID = " + std::to_string(Folder2));
    Execute("DELETE FROM REGISTRATION WHERE ID = " + std::to_string(Folder2));
    UpdateCacheNow(Facade());
    const Mark gone;
    Post(Folder2, 1);
    ASSERT_TRUE(Handled(gone, 1));
    EXPECT_EQ(Total(), afterOwn + views.size());
    for (QWidget* v : views) {
        SCOPED_TRACE(v->metaObject()->className());
        EXPECT_EQ(v->property("lastRID").toLongLong(), Folder2);
        EXPECT_EQ(v->property("lastOID").toLongLong(), 0);
    }
}

TEST_F(NotifierTest, QueuedNoticesWaitWhileDisabledOrWhileTheUserTypes)
{
    const int off = 0;
    EXPECT_EQ(Notifier().Enable(&off), 1);
    // Another client changes the folder (this program may have written it last).
    Execute("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = IIF(DEFAULT_LANGUAGE = 1022, 1021, 1022) WHERE ID = 90001");
    UpdateCacheNow(Facade());
    const Mark mark;
    Post(Folder, 1);
    ASSERT_TRUE(zq::test::HandlePending());  // the idle step finds delivery off
    ASSERT_GE(JournalNotifier().ReceivedCount(), mark.received + 1);
    EXPECT_EQ(Total(), 0);
    EXPECT_EQ(Notifier().PendingCount(), 1);
    // Immediate notices are not affected by the switch.
    zq::host::Services()->NotifyRecordChanged(Folder2, nullptr);
    EXPECT_EQ(Total(), views.size());

    // The notice waits while input is pending: the idle step looks again
    // later and again finds the user typing.
    bool typing = true;
    int asked = 0;
    Notifier().SetInputPending([&] {
        ++asked;
        return typing;
    });
    const int on = 1;
    Notifier().Enable(&on);
    ASSERT_TRUE(zq::test::WaitFor([&] { return asked >= 2; }));
    EXPECT_EQ(Notifier().PendingCount(), 1);
    EXPECT_EQ(Total(), views.size());
    typing = false;
    EXPECT_TRUE(zq::test::WaitFor([&] { return Notifier().PendingCount() == 0; }));
    EXPECT_EQ(Total(), 2 * views.size());
    Notifier().SetInputPending([] { return false; });
}

// A command that shows a message (or a menu, or a dialog) waits on the stack
// under it with its window: the notices heard meanwhile go out once it has
// returned, so that none reloads or closes a window under its own command.
TEST_F(NotifierTest, NoticesHeardWhileACommandsMessageIsOpenGoOutAfterIt)
{
    Execute("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = IIF(DEFAULT_LANGUAGE = 1022, 1021, 1022) WHERE ID = 90001");
    UpdateCacheNow(Facade());
    const Mark mark;
    bool heldWhileOpen = false;
    QMessageBox box(QMessageBox::Information, QStringLiteral("zqDesk"), QStringLiteral("In use"), QMessageBox::Ok, folder);
    QTimer::singleShot(0, &box, [&] {
        Post(Folder, 1);
        zq::test::HandlePending();
        heldWhileOpen = JournalNotifier().ReceivedCount() >= mark.received + 1 && Total() == 0
            && Notifier().PendingCount() == 1;
        box.accept();
    });
    box.exec();
    EXPECT_TRUE(heldWhileOpen) << "delivered " << Total() << " notices under the message";
    EXPECT_TRUE(zq::test::WaitFor([&] { return Notifier().PendingCount() == 0; }));
    EXPECT_EQ(Total(), views.size());
}

// While that message is open the waiting notice looks again only as often
// as what waits for rest does (a few times a second), not at every turn of
// the message's loop: the user-interface thread sleeps in between. Counted
// as the events the thread handles in a span of the test's own timer ticks:
// idle, a few per tick; looking at every turn, thousands.
TEST_F(NotifierTest, ANoticeWaitingUnderAnOpenMessageLeavesTheThreadIdle)
{
    constexpr int Ticks = 10, TickMs = 20;
    // Far above the idle thread's count, far below a spinning one's.
    constexpr int MostEventsPerTick = 25;
    Execute("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = IIF(DEFAULT_LANGUAGE = 1022, 1021, 1022) WHERE ID = 90001");
    UpdateCacheNow(Facade());
    const Mark mark;
    struct EventCount : QObject {
        int seen = 0;
        bool eventFilter(QObject*, QEvent*) override
        {
            ++seen;
            return false;
        }
    };
    bool waiting = false;
    int ticks = 0;
    int events = -1;
    QMessageBox box(QMessageBox::Information, QStringLiteral("zqDesk"), QStringLiteral("In use"), QMessageBox::Ok, folder);
    QTimer::singleShot(0, &box, [&] {
        Post(Folder, 1);
        waiting = zq::test::WaitFor([&] {
            return JournalNotifier().ReceivedCount() >= mark.received + 1 && Notifier().PendingCount() == 1;
        });
        EventCount count;
        QCoreApplication::instance()->installEventFilter(&count);
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &box, [&] { ++ticks; });
        tick.start(TickMs);
        zq::test::WaitFor([&] { return ticks >= Ticks; });
        QCoreApplication::instance()->removeEventFilter(&count);
        events = count.seen;
        box.accept();
    });
    box.exec();
    ASSERT_TRUE(waiting) << "the notice did not wait under the message";
    ASSERT_GE(ticks, Ticks);
    EXPECT_LT(events, MostEventsPerTick * ticks) << events << " events in " << ticks << " ticks of " << TickMs << " ms";
    EXPECT_EQ(Total(), 0) << "delivered under the message";
    EXPECT_TRUE(zq::test::WaitFor([&] { return Notifier().PendingCount() == 0; }));
    EXPECT_EQ(Total(), views.size());
}

TEST_F(NotifierTest, ClosedWindowsAreDroppedAtTheNextDelivery)
{
    const int before = Notifier().WindowCount();
    leaf->close();
    ASSERT_TRUE(zq::test::WaitFor([this] { return leaf.isNull(); }));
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
