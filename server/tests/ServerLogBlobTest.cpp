// Zqlog, IFNULL and BLENGTH called as the server calls them, with blob
// descriptors filled the way the server fills them.
#include "server/ServerSettings.h"
#include "server/tests/ServerTestSupport.h"
#include "server/zqDbFuncs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using zq::server::test::readFile;
using zq::server::test::TempSettings;

namespace {

// Calls the settings reader, IFNULL, BLENGTH and Zqlog directly, with descriptors that carry a
// handle and lengths but no real blob. A TempSettings object comes first in the tests that depend
// on a settings file: it points ZQ_SERVER_CONF at a file of its own, and its write also drops the
// settings already read, so the next call sees the new text. One test goes around that write to
// check how a change is noticed without it. Log results are checked by reading the file back.
blobcallback descriptor(bool present, ISC_LONG total, ISC_LONG maxSegment)
{
    // Only its address matters, as a handle that is not null. Being static, it outlives the
    // returned descriptor that points at it.
    static int handle;
    blobcallback b{};
    b.blob_handle = present ? &handle : nullptr;
    b.blob_total_length = total;
    b.blob_max_segment = maxSegment;
    b.blob_number_segments = present ? 1 : 0;
    return b;
}

} // namespace

TEST(ServerSettingsFile, KeysCommentsAndDefaults)
{
    // Blanks around keys and values are dropped, and a comment, an unknown key or a line without
    // "=" does not spoil the rest.
    const auto s = zq::server::parseSettings("# comment\n log_file = /var/log/x.log \nlog_ifnull=on\n"
                                             "files_base=/srv/files\nunknown = 1\nbroken line\n");
    EXPECT_EQ(s.logFile, "/var/log/x.log");
    EXPECT_TRUE(s.logIfnull);
    EXPECT_EQ(s.filesBase, "/srv/files");
    // Relative paths are not taken over: both settings come out empty, as if they had not been
    // given.
    const auto off = zq::server::parseSettings("log_ifnull = off\nfiles_base = rel\nlog_file = rel.log\n");
    EXPECT_FALSE(off.logIfnull);
    EXPECT_EQ(off.filesBase, "");
    EXPECT_EQ(off.logFile, "");
    const auto none = zq::server::parseSettings("");
    EXPECT_FALSE(none.logIfnull);
    EXPECT_TRUE(none.filesBase.empty());
}

TEST(ServerSettingsFile, AChangedFileIsReadAgain)
{
    TempSettings settings;
    settings.write("files_base = /a\n");
    EXPECT_EQ(zq::server::currentSettings().filesBase, "/a");
    settings.write("files_base = /b\n");
    EXPECT_EQ(zq::server::currentSettings().filesBase, "/b");
}

// The server runs one connection's statements on several threads: a change
// one of them has taken up must not be undone by the next statement landing
// on a thread whose copy is older.
TEST(ServerSettingsFile, AChangeOneThreadHasSeenEveryThreadSees)
{
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;
    TempSettings settings;
    settings.write("files_base = /a\n");
    // Taken before the first read, so the delay in the other thread counts from a moment no later
    // than that read.
    const auto read = Clock::now();
    ASSERT_EQ(zq::server::currentSettings().filesBase, "/a");
    // Writes the file directly, since settings.write would also call forgetSettings and the age of
    // the copies would no longer matter.
    zq::server::test::writeFile(settings.dir() / "server.conf", "files_base = /changed\n");

    // The other thread takes its copy a while after the file was read, so it
    // is still young when this thread reads the file again. (Arranging that
    // moment is the only pause; the outcomes are waited for.)
    std::promise<void> look;
    std::string after;
    // The future is moved into the thread, while the promise stays here to tell it when to look
    // again.
    std::thread other([&, seen = look.get_future()] {
        std::this_thread::sleep_until(read + 150ms);
        (void)zq::server::currentSettings();
        // Waits longer than the ten seconds this thread may spend polling. If the signal still
        // fails to come, after stays empty and the last check fails.
        if (seen.wait_for(30s) == std::future_status::ready)
            after = zq::server::currentSettings().filesBase;
    });
    const auto limit = Clock::now() + 10s;
    // The limit keeps the test from hanging if the change is never taken up; the check after the
    // join then reports it.
    while (zq::server::currentSettings().filesBase != "/changed" && Clock::now() < limit)
        std::this_thread::sleep_for(1ms);
    // Sent only after the polling has ended, so on success the other thread's second look comes
    // after this thread has seen the change.
    look.set_value();
    // Joining first makes it safe to read after, which the other thread writes without a lock.
    other.join();
    EXPECT_EQ(zq::server::currentSettings().filesBase, "/changed");
    EXPECT_EQ(after, "/changed");
}

TEST(ServerLogBlob, IfnullAndBlengthTestTheBlobHandle)
{
    TempSettings settings;
    // IFNULL takes both answers by address: the first for a NULL blob, the second for any other,
    // even an empty one.
    const int a = 0, b = 1;
    const struct {
        const char* what;
        bool present;
        ISC_LONG total, maxSegment;
        int ifnull, length;
    } cases[] = {
        {"NULL blob", false, 0, 0, 0, 0},
        {"empty blob", true, 0, 0, 1, 0},
        {"one segment", true, 11, 11, 1, 11},
        {"many segments: the total, not the longest segment", true, 100000, 4096, 1, 100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const blobcallback blob = descriptor(c.present, c.total, c.maxSegment);
        EXPECT_EQ(IFNULL(&blob, &a, &b), c.ifnull);
        EXPECT_EQ(BLENGTH(&blob), c.length);
    }
    EXPECT_EQ(IFNULL(nullptr, &a, &b), 0);
    EXPECT_EQ(BLENGTH(nullptr), 0);
    // With 1 as the second answer a plain flag would pass too; 7 shows that the argument itself
    // comes back.
    const int seven = 7;
    const blobcallback blob = descriptor(true, 3, 3);
    EXPECT_EQ(IFNULL(&blob, &a, &seven), 7);
}

TEST(ServerLogBlob, ZqlogAppendsToTheConfiguredFileOnly)
{
    TempSettings settings;
    EXPECT_EQ(Zqlog("nowhere"), -1); // no log file set
    const fs::path log = settings.dir() / "server.log";
    settings.write("log_file = " + log.string() + "\n");
    // An empty text still creates the file and counts as success, though nothing is written.
    EXPECT_EQ(Zqlog(""), 0);
    EXPECT_TRUE(fs::exists(log));
    EXPECT_EQ(fs::file_size(log), 0u);
    // Zqlog adds no line end of its own, so the texts join up as "one two", and a null text adds
    // nothing.
    EXPECT_EQ(Zqlog("one "), 0);
    EXPECT_EQ(Zqlog("two"), 0);
    EXPECT_EQ(Zqlog(nullptr), 0);
    EXPECT_EQ(readFile(log), "one two");
    // The folder does not exist and is not created for the log, so the call fails with -1.
    settings.write("log_file = " + (settings.dir() / "missing/dir.log").string() + "\n");
    EXPECT_EQ(Zqlog("x"), -1);
}

TEST(ServerLogBlob, IfnullLogsOnlyWhenAskedTo)
{
    TempSettings settings;
    const fs::path log = settings.dir() / "server.log";
    settings.write("log_file = " + log.string() + "\n");
    const int a = 0, b = 1;
    const blobcallback blob = descriptor(true, 42, 42);
    EXPECT_EQ(IFNULL(&blob, &a, &b), 1);
    EXPECT_FALSE(fs::exists(log));
    settings.write("log_file = " + log.string() + "\nlog_ifnull = on\n");
    const blobcallback none = descriptor(false, 0, 0);
    EXPECT_EQ(IFNULL(&blob, &a, &b), 1);
    EXPECT_EQ(IFNULL(&none, &a, &b), 0);
    // Each entry begins with its line break and shows the blob's total length and the two possible
    // answers, not the chosen one. Length 42 appears once, because the call before the switch was
    // turned on left no entry.
    EXPECT_EQ(readFile(log), "\r\nLen: 42, r1: 0, r2: 1\r\nLen: 0, r1: 0, r2: 1");
    // A log that cannot be written does not change the answer.
    settings.write("log_file = " + (settings.dir() / "missing/x.log").string() + "\nlog_ifnull = on\n");
    EXPECT_EQ(IFNULL(&blob, &a, &b), 1);
}

TEST(ServerLogBlob, ConcurrentLinesStayWhole)
{
    TempSettings settings;
    const fs::path log = settings.dir() / "server.log";
    settings.write("log_file = " + log.string() + "\n");
    constexpr int kThreads = 8, kLines = 1000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Without its line end a line has 109 characters: 7 for "thread ", one digit, a blank
            // and 100 letters. The letter follows from the digit, thread 3 writing "d", so a mix
            // of two lines can be recognised.
            const std::string line = "thread " + std::to_string(t) + " " + std::string(100, char('a' + t)) + "\n";
            for (int i = 0; i < kLines; ++i)
                Zqlog(line.c_str());
        });
    for (auto& th : threads)
        th.join();
    std::istringstream in(readFile(log));
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        ++count;
        // Must stop the test on a wrong length, because the checks below index into the line.
        ASSERT_EQ(line.size(), 109u) << line;
        const char c = line[9];
        EXPECT_EQ(line.substr(9), std::string(100, c)) << line;
        // Position 7 holds the thread number, which works only while it has a single digit.
        EXPECT_EQ(c, 'a' + (line[7] - '0')) << line;
    }
    // The whole lines must also be complete in number, 8 * 1000 = 8000, so none was overwritten or
    // lost.
    EXPECT_EQ(count, kThreads * kLines);
}
