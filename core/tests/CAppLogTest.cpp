// Tests of CAppLog: halving, hand-on to the root, sinks, flushing and threads.
#include "core/CAppLog.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Checks how CAppLog keeps, hands on and drops entries. An entry logged on the main thread goes at
// once to the parent or the sink, and stays in the log only if there is neither or the sink
// refuses it; one from a worker thread waits for a flush on the main thread. Flush empties the log
// whatever the sink answers. The sinks here gather into one global list, so a test that reads it
// has to clear it first.
TEST(CAppLog, FullLogKeepsItsNewerHalf)
{
    CAppLog log;
    for (int i = 1; i <= 100000; ++i)
        log.Log(LogLevel::Info, u"entry %i", i);
    auto entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 50000u);
    // The entry that fills the log sets off the halving: at 100000 the older 50000 go, and the
    // next entry is simply appended as number 50001.
    EXPECT_EQ(entries.front().text, QStringLiteral("entry 50001"));
    EXPECT_EQ(entries.back().text, QStringLiteral("entry 100000"));
    log.Log(LogLevel::Info, u"entry %i", 100001);
    entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 50001u);
    EXPECT_EQ(entries.back().text, QStringLiteral("entry 100001"));
}

TEST(CAppLog, CapacityIsEvenAndZeroKeepsNothing)
{
    // An odd capacity is rounded up, 7 to 8, so that it halves evenly; zero is kept as zero.
    const struct { int given; int stored; } cases[] = {{7, 8}, {8, 8}, {0, 0}, {100000, 100000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        CAppLog log;
        log.SetOutput(nullptr, nullptr, c.given);
        EXPECT_EQ(log.GetCapacity(), c.stored);
    }
    CAppLog log;
    log.SetOutput(nullptr, nullptr, 0);
    log.Log(LogLevel::Error, u"dropped");
    EXPECT_EQ(log.GetCount(), 0);

    CAppLog small;
    small.SetOutput(nullptr, nullptr, 4);
    for (int i = 1; i <= 5; ++i)
        small.Log(LogLevel::Info, u"%i", i);
    const auto kept = small.GetEntries();
    ASSERT_EQ(kept.size(), 3u); // 1..4 halved to 3, 4; then 5
    EXPECT_EQ(kept[0].text, QStringLiteral("3"));
    EXPECT_EQ(kept[2].text, QStringLiteral("5"));
}

std::vector<s_LogEntry> g_taken;
std::mutex g_takenMutex;
// Returning 1 tells the log that the entry was taken, so the log does not keep it. The entry is
// copied, as the list is read after the call.
int TakeAll(const s_LogEntry* entry)
{
    std::lock_guard lock(g_takenMutex);
    g_taken.push_back(*entry);
    return 1;
}
// Records the entry like TakeAll, but returning 0 leaves it in the log, to be offered again at the
// next flush.
int TakeNone(const s_LogEntry* entry)
{
    std::lock_guard lock(g_takenMutex);
    g_taken.push_back(*entry);
    return 0;
}

TEST(CAppLog, SinkThatTakesEverythingLeavesNothing)
{
    g_taken.clear();
    CAppLog root;
    root.SetOutput(nullptr, &TakeAll, 100000);
    root.LogSource(QStringLiteral("CDynFunctions::Add"), LogLevel::Error, u"Function with ID %i does not exist", 7);
    root.Log(LogLevel::Warning, u"plain");
    // Both entries went to the sink as they were logged, so the flush below has nothing left to
    // offer and the list stays at two.
    EXPECT_EQ(root.GetCount(), 0);
    root.Flush();
    ASSERT_EQ(g_taken.size(), 2u);
    EXPECT_EQ(g_taken[0].level, LogLevel::Error);
    EXPECT_EQ(g_taken[0].text, QStringLiteral("Function with ID 7 does not exist"));
    EXPECT_EQ(g_taken[0].source, QStringLiteral("CDynFunctions::Add"));
    EXPECT_FALSE(g_taken[0].time.IsNull());
    EXPECT_TRUE(g_taken[1].source.isEmpty());
}

TEST(CAppLog, ModuleLogHandsEntriesToTheRoot)
{
    g_taken.clear();
    CAppLog root;
    root.SetOutput(nullptr, &TakeNone, 100000);
    CAppLog module;
    module.Log(LogLevel::Info, u"before parent");
    EXPECT_EQ(module.GetCount(), 1);
    module.SetOutput(&root, nullptr, 100000);
    module.Log(LogLevel::Error, u"after parent");
    EXPECT_EQ(module.GetCount(), 1) << "kept nothing once it has its parent";
    EXPECT_EQ(root.GetCount(), 1);
    module.Flush();
    EXPECT_EQ(module.GetCount(), 0);
    const auto entries = root.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    // The order is that of arrival at the root: the later entry was handed on at once, the earlier
    // one waited in the module's log until its flush.
    EXPECT_EQ(entries[0].text, QStringLiteral("after parent"));
    EXPECT_EQ(entries[1].text, QStringLiteral("before parent"));
    EXPECT_EQ(g_taken.size(), 2u) << "the root's sink was offered both";

    g_taken.clear();
    // The sink is offered both again and refuses them again, yet they are dropped: a flush gives
    // an entry its last chance.
    root.Flush();
    EXPECT_EQ(g_taken.size(), 2u);
    EXPECT_EQ(root.GetCount(), 0);
    root.Flush();
    EXPECT_EQ(root.GetCount(), 0);
}

TEST(CAppLog, FlushWithoutSinkOrParentDiscards)
{
    CAppLog log;
    log.Log(LogLevel::Info, u"a");
    log.Log(LogLevel::Info, u"b");
    log.Flush();
    EXPECT_EQ(log.GetCount(), 0);
}

// A level is one of the names: a bare number makes no entry.
template <class Level>
concept TakesLevel = requires(CAppLog& log, Level level) { log.Log(level, u"x"); };
// Checked at compile time, so an overload or conversion that let a plain int through would break
// the build.
static_assert(TakesLevel<LogLevel>);
static_assert(!TakesLevel<int>);

TEST(CAppLog, LevelsKeepTheNumbersTheirReadersKnow)
{
    struct Case { LogLevel level; int number; };
    // The numbers have gaps, so they would not survive a renumbering of the enumeration in
    // sequence.
    const Case cases[] = {{LogLevel::Plain, 0}, {LogLevel::Error, 2}, {LogLevel::Warning, 3}, {LogLevel::Info, 5}};
    CAppLog log;
    for (const Case& c : cases)
        log.Log(c.level, u"entry");
    const auto entries = log.GetEntries();
    ASSERT_EQ(entries.size(), std::size(cases));
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(static_cast<int>(entries[i].level), cases[i].number);
}

TEST(CAppLog, BadFormatGivesEmptyTextAndStillAdds)
{
    CAppLog log;
    log.Log(LogLevel::Error, u"%s and %i", 5); // number for %s, missing second argument
    log.Log(static_cast<LogLevel>(0x2345), u"level without a name"); // kept as given
    const auto entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].text.isEmpty());
    EXPECT_EQ(entries[1].level, static_cast<LogLevel>(0x2345));
}

TEST(CAppLog, TwoThreadsLoseNoEntries)
{
    g_taken.clear();
    CAppLog root;
    // The capacity is well above the 20000 entries expected; a halving would look like lost
    // entries.
    root.SetOutput(nullptr, &TakeAll, 100000);
    auto worker = [&root](int thread) {
        for (int i = 0; i < 10000; ++i)
            root.LogSource(QStringLiteral("thread"), LogLevel::Info, u"%i:%i", thread, i);
    };
    std::thread a(worker, 1);
    std::thread b(worker, 2);
    a.join();
    b.join();
    EXPECT_TRUE(g_taken.empty()) << "the sink runs on the main thread only";
    EXPECT_EQ(root.GetCount(), 20000);
    root.Flush();
    ASSERT_EQ(g_taken.size(), 20000u);
    // Each text is unique, from 1:0 to 2:9999, so 20000 different texts show that none was lost or
    // stored twice.
    std::set<QString> seen;
    for (const auto& e : g_taken)
        seen.insert(e.text);
    EXPECT_EQ(seen.size(), 20000u);
}

std::atomic<bool> g_sinkOffMain {false};
int CheckThread(const s_LogEntry* entry)
{
    // Needs a living QCoreApplication, so only a test that creates one can use this sink.
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        g_sinkOffMain = true;
    return TakeAll(entry);
}

TEST(CAppLog, WorkerEntriesReachTheSinkThroughAQueuedFlush)
{
    // QCoreApplication keeps references to argc and argv, so both are declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    g_taken.clear();
    CAppLog root;
    root.SetOutput(nullptr, &CheckThread, 100000);
    std::thread worker([&root] {
        for (int i = 0; i < 500; ++i)
            root.Log(LogLevel::Info, u"worker %i", i);
    });
    // The worker is done before events are processed, so all 500 entries are waiting when the
    // queued flush runs.
    worker.join();
    EXPECT_TRUE(g_taken.empty());
    // No Flush is called here: the one queued by the worker's logging runs in this call, on the
    // main thread.
    QCoreApplication::processEvents();
    EXPECT_EQ(g_taken.size(), 500u);
    EXPECT_EQ(root.GetCount(), 0);
    EXPECT_FALSE(g_sinkOffMain);
}

TEST(CAppLog, RootLogIsOneObject)
{
    EXPECT_EQ(&zq::RootLog(), &zq::RootLog());
}

} // namespace
