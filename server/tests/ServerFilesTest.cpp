// The file functions: confinement beneath the configured base directory and
// what each function does to the files there.
#include "server/tests/ServerTestSupport.h"
#include "server/zqDbFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using zq::server::test::readFile;
using zq::server::test::TempSettings;
using zq::server::test::writeFile;

namespace {

// Gives each test a fresh base directory with a real sibling beside it, so a name that escapes the
// base would hit an existing file instead of failing with ENOENT.
class ServerFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = settings.dir() / "base";
        outside = settings.dir() / "outside";
        // Creates base itself as well, as the parent of sub.
        fs::create_directories(base / "sub");
        fs::create_directories(outside);
        writeFile(outside / "secret.txt", "secret\n");
        settings.write("files_base = " + base.string() + "\n");
    }

    TempSettings settings;
    fs::path base;
    fs::path outside;
};

} // namespace

TEST_F(ServerFiles, RefusedNamesTouchNothing)
{
    fs::create_symlink(outside, base / "linkdir");
    fs::create_symlink(outside / "secret.txt", base / "link.txt");
    // Kept in a named string because the table below stores only its character pointer.
    const std::string absolute = (outside / "new.txt").string();
    const struct {
        const char* name;
        int error;
    } cases[] = {
        {"../outside/secret.txt", EACCES},
        {"sub/../../outside/secret.txt", EACCES},
        {"..", EACCES},
        {absolute.c_str(), EACCES},
        {"", EACCES},
        {"sub/", EACCES},
        {"linkdir/new.txt", ELOOP},  // a link on the way
        {"link.txt", ELOOP},         // the file itself is a link
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(File_write(c.name, "x"), c.error);
        EXPECT_EQ(File_writeln(c.name, "x"), c.error);
        EXPECT_EQ(File_create(c.name), c.error);
        // The source does not exist, yet the error of the target name is expected, because concat
        // opens the target before it looks at any source.
        EXPECT_EQ(File_concat("sub/none.txt", c.name), c.error);
    }
    EXPECT_EQ(File_delete("link.txt"), ELOOP);
    EXPECT_EQ(File_delete("../outside/secret.txt"), EACCES);
    // Rename checks the source entry itself, so the link is refused rather than moved or followed.
    EXPECT_EQ(File_rename("link.txt", "moved.txt"), ELOOP);
    EXPECT_EQ(File_concat("../outside/secret.txt", "copy.txt"), EACCES);
    EXPECT_EQ(File_concat("link.txt", "copy2.txt"), ELOOP);
    EXPECT_EQ(readFile(outside / "secret.txt"), "secret\n");
    // Both the absolute name and linkdir/new.txt would have created this file.
    EXPECT_FALSE(fs::exists(outside / "new.txt"));
    EXPECT_FALSE(fs::exists(base / "moved.txt"));
    EXPECT_EQ(readFile(base / "copy2.txt"), ""); // the target opens first, then the link is refused
}

TEST_F(ServerFiles, WithoutABaseDirectoryEverythingIsRefused)
{
    settings.write("# nothing set\n");
    // The missing base is reported before the name is looked at, hence EPERM even for files that
    // do not exist.
    EXPECT_EQ(File_write("a.txt", "x"), EPERM);
    EXPECT_EQ(File_create("a.txt"), EPERM);
    EXPECT_EQ(File_delete("a.txt"), EPERM);
    EXPECT_EQ(File_rename("a.txt", "b.txt"), EPERM);
    EXPECT_EQ(File_concat("a.txt", "b.txt"), EPERM);
    settings.write("files_base = relative/dir\n"); // only an absolute base counts
    EXPECT_EQ(File_write("a.txt", "x"), EPERM);
    EXPECT_TRUE(fs::is_empty(base / "sub"));
}

TEST_F(ServerFiles, WriteAppendsAndWritelnEndsLines)
{
    EXPECT_EQ(File_writeln("sub/log.txt", "first"), 0);
    EXPECT_EQ(File_writeln("sub/log.txt", "second"), 0);
    EXPECT_EQ(readFile(base / "sub/log.txt"), "first\r\nsecond\r\n");
    // A "." component is dropped, so this name and the plain one below reach the same file.
    EXPECT_EQ(File_write("./plain.txt", "a"), 0);
    EXPECT_EQ(File_write("plain.txt", "b"), 0);
    // A null text counts as empty: the call succeeds and appends nothing.
    EXPECT_EQ(File_write("plain.txt", nullptr), 0);
    EXPECT_EQ(readFile(base / "plain.txt"), "ab");
}

TEST_F(ServerFiles, MissingDirectoryGivesTheSystemErrorAndCreatesNothing)
{
    // Only the last component of a name can be created; the directories leading to it must already
    // exist.
    EXPECT_EQ(File_write("missing/a.txt", "x"), ENOENT);
    EXPECT_EQ(File_create("missing/a.txt"), ENOENT);
    EXPECT_FALSE(fs::exists(base / "missing"));
    EXPECT_EQ(File_delete("nothing.txt"), ENOENT);
    EXPECT_EQ(File_write("sub", "x"), EISDIR);
}

TEST_F(ServerFiles, CreateTruncatesDeleteRemoves)
{
    writeFile(base / "f.txt", "old content");
    EXPECT_EQ(File_create("f.txt"), 0);
    EXPECT_EQ(fs::file_size(base / "f.txt"), 0u);
    EXPECT_EQ(File_create("new.txt"), 0);
    EXPECT_TRUE(fs::exists(base / "new.txt"));
    EXPECT_EQ(File_delete("f.txt"), 0);
    EXPECT_FALSE(fs::exists(base / "f.txt"));
    // Delete accepts regular files only, so even an empty directory stays.
    EXPECT_EQ(File_delete("sub"), EISDIR);
}

TEST_F(ServerFiles, RenameMovesButNeverReplaces)
{
    writeFile(base / "a.txt", "A");
    writeFile(base / "b.txt", "B");
    // The move is made without replacing, so an existing target gives EEXIST and both files keep
    // their content.
    EXPECT_EQ(File_rename("a.txt", "b.txt"), EEXIST);
    EXPECT_EQ(readFile(base / "b.txt"), "B");
    EXPECT_EQ(File_rename("a.txt", "sub/c.txt"), 0);
    EXPECT_FALSE(fs::exists(base / "a.txt"));
    EXPECT_EQ(readFile(base / "sub/c.txt"), "A");
    // The target name is resolved before anything is moved, so a refused target leaves the source
    // in place.
    EXPECT_EQ(File_rename("sub/c.txt", "../outside/c.txt"), EACCES);
    EXPECT_EQ(File_rename("none.txt", "d.txt"), ENOENT);
}

TEST_F(ServerFiles, ConcatCopiesLinesOfExistingFilesInListOrder)
{
    writeFile(base / "a.txt", "a1\na2\n");
    writeFile(base / "b.txt", "b1\r\nb2");       // CR LF and a last line without an end
    writeFile(base / " c.txt", "c1\n");          // a name that begins with a blank
    writeFile(base / "empty.txt", "");
    writeFile(base / "out.txt", "head\r\n");
    // Items are opened in list order. The unended b2 gains a CR LF, the two missing names are
    // skipped, " c.txt" matches with its blank, and the empty file adds nothing.
    EXPECT_EQ(File_concat("b.txt,missing.txt,a.txt, c.txt,empty.txt, nothere.txt", "out.txt"), 0);
    EXPECT_EQ(readFile(base / "out.txt"), "head\r\nb1\r\nb2\r\na1\r\na2\r\nc1\r\n");

    EXPECT_EQ(File_concat("a.txt, b.txt", "new.txt"), 0); // " b.txt" does not exist: skipped
    EXPECT_EQ(readFile(base / "new.txt"), "a1\r\na2\r\n");

    // The empty list is recognised before the target is opened, which is why the target is not
    // even created.
    EXPECT_EQ(File_concat("", "never.txt"), 0);            // no item: nothing done
    EXPECT_FALSE(fs::exists(base / "never.txt"));
}

// The copy is limited to the size the source had when copying began. Here 4 bytes are read and 6
// appended, and the appended lines are not read again.
TEST_F(ServerFiles, ConcatOfTheTargetIntoItselfEnds)
{
    writeFile(base / "self.txt", "x\ny\n");
    EXPECT_EQ(File_concat("self.txt", "self.txt"), 0);
    EXPECT_EQ(readFile(base / "self.txt"), "x\ny\nx\r\ny\r\n");
}

TEST_F(ServerFiles, FifosAreRefusedWithoutBlocking)
{
    ASSERT_EQ(::mkfifo((base / "pipe").c_str(), 0600), 0);
    // Opening a FIFO for writing without a reader already fails in the non-blocking open, before
    // the file type is checked, so only some error is expected here.
    EXPECT_NE(File_write("pipe", "x"), 0);
    // Opening a FIFO for reading succeeds without a writer, so this refusal comes from the file
    // type check and is EINVAL.
    EXPECT_EQ(File_concat("pipe", "out.txt"), EINVAL);
}

TEST_F(ServerFiles, ConcurrentWritersOnDifferentFiles)
{
    std::vector<std::thread> threads;
    // The thread number is captured by value, since the loop goes on changing t while the threads
    // run.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            const std::string name = "t" + std::to_string(t) + ".txt";
            for (int i = 0; i < 200; ++i)
                File_writeln(name.c_str(), "line");
        });
    // All threads must have ended before the sizes are read.
    for (auto& th : threads)
        th.join();
    // Each line is 4 characters plus CR LF, 6 bytes, so 200 calls make 1200 bytes; a lost or
    // failed write shows up as a smaller file.
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(fs::file_size(base / ("t" + std::to_string(t) + ".txt")), 200u * 6);
}
