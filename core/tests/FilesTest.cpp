// Tests of CIniFile, CTextFile, regular files, paths, RunProcess, the
// memory blocks, and the helpers for document files (scratch names created
// exclusively, safe file names, names the ANSI code page holds, the byte
// copy, the read-only state and the CRC of a file).
#include "core/AnsiCodePage.h"
#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/CExtArchive.h"
#include "core/CException.h"
#include "core/CGlobalMem.h"
#include "core/CIniFile.h"
#include "core/CTextFile.h"
#include "core/FileHelpers.h"
#include "core/FileUtil.h"
#include "core/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives each test an empty scratch folder of its own, which is deleted with its content when the
// test ends. Names passed to the helpers are relative to it.
class Files : public ::testing::Test
{
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Replaces a file of that name and writes the bytes unchanged, so the tests decide about line
    // ends and encoding. A failed ASSERT in here leaves only this helper, not the test that called
    // it.
    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened gives the same empty result as an empty file; tests that need
    // the difference check for existence as well.
    QByteArray Read(const QString& name) const
    {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(Files, IniKeepsOrderCaseAndValues)
{
    CIniFile ini(Path("zqProfile.ini"));
    QString text;
    // A missing key returns false and also overwrites the text with "ERROR".
    EXPECT_FALSE(ini.GetString("missing", text));
    EXPECT_EQ(text, QStringLiteral("ERROR"));

    // Calls that name no section work on [GLOBAL].
    ASSERT_TRUE(ini.WriteString("LOGIN_b", QStringLiteral("ZQE1:abc=+/=")));
    ASSERT_TRUE(ini.WriteString("LOGIN_a", QStringLiteral("  spaced value;#q ")));
    ASSERT_TRUE(ini.WriteString("PROFILE_LASTUSED", QStringLiteral("b")));
    ASSERT_TRUE(ini.WriteString("DBSTART", QStringLiteral("x"), QStringLiteral("Other")));
    // Sections and keys are matched without regard to case, so this replaces the value of LOGIN_b.
    // The line keeps its place and the spelling it was first written with.
    ASSERT_TRUE(ini.WriteString("login_B", QStringLiteral("replaced"), QStringLiteral("global")));
    // Compares the raw bytes: CRLF line ends, sections and keys in the order of writing, and the
    // spaces around the second value still in the file.
    EXPECT_EQ(Read("zqProfile.ini"),
              QByteArray("[GLOBAL]\r\nLOGIN_b=replaced\r\nLOGIN_a=  spaced value;#q \r\nPROFILE_LASTUSED=b\r\n[Other]\r\nDBSTART=x\r\n"));

    EXPECT_TRUE(ini.GetString("Login_A", text, QStringLiteral("Global")));
    // Outer spaces are dropped when a value is read, not when it is written. The characters ; and
    // # inside a value do not start a comment.
    EXPECT_EQ(text, QStringLiteral("spaced value;#q"));
    EXPECT_TRUE(ini.GetString("DBSTART", text, QStringLiteral("OTHER")));
    // The key exists only under [Other], and a lookup in [GLOBAL] does not fall back to other
    // sections.
    EXPECT_FALSE(ini.GetString("DBSTART", text));

    // The array starts with an entry to show that GetKeys appends. The found keys come in file
    // order with the prefix removed, so LOGIN_b gives "b".
    CExtStringArray keys{QStringLiteral("kept")};
    ASSERT_TRUE(ini.GetKeys(QStringLiteral("LOGIN_"), keys));
    EXPECT_EQ(keys, (CExtStringArray{QStringLiteral("kept"), QStringLiteral("b"), QStringLiteral("a")}));

    // A null pointer as value deletes the key, unlike the empty QString further down, which keeps
    // the key with an empty value.
    ASSERT_TRUE(ini.WriteString("LOGIN_b", nullptr));
    EXPECT_FALSE(ini.GetString("LOGIN_b", text));
    // Deleting a key that is not there counts as success.
    EXPECT_TRUE(ini.DeleteKey("not there"));

    ASSERT_TRUE(ini.WriteInt("count", -12));
    EXPECT_EQ(ini.GetInt("count"), -12);
    // GetInt returns 0 for a missing key, which a caller cannot tell from a stored 0.
    EXPECT_EQ(ini.GetInt("missing"), 0);
    ASSERT_TRUE(ini.WriteString("empty", QString()));
    EXPECT_TRUE(ini.GetString("empty", text));
    EXPECT_TRUE(text.isEmpty());
    ASSERT_TRUE(ini.WriteString("literal", QStringLiteral("ERROR")));
    EXPECT_FALSE(ini.GetString("literal", text)) << "a value of ERROR reads as missing";
    EXPECT_EQ(ini.GetFileName(), Path("zqProfile.ini"));
}

TEST_F(Files, IniRefusesLineBreaksAndReadsForeignFiles)
{
    CIniFile ini(Path("gui.ini"));
    // A line break inside a value would put the rest on a line of its own, where it would later be
    // read as a separate key. The same goes for a break in a key.
    EXPECT_FALSE(ini.WriteString("key", QStringLiteral("a\r\nINJECTED=1")));
    EXPECT_FALSE(ini.WriteString("ke\ny", QStringLiteral("v")));
    // The refusal comes before anything is written, so not even an empty file is left behind.
    EXPECT_FALSE(QFile::exists(Path("gui.ini")));

    // The Chinese character does not fit into a one-byte Western encoding, so this shows that the
    // file holds more than ANSI text.
    ASSERT_TRUE(ini.WriteString("name", QString::fromUtf8("Zürich 中")));
    QString text;
    ASSERT_TRUE(ini.GetString("name", text));
    EXPECT_EQ(text, QString::fromUtf8("Zürich 中"));

    // A file as another program might write it: bare LF line ends, a comment, spaces around the
    // equals sign and an é as the single byte E9. That byte is not valid UTF-8 here and is read as
    // ANSI.
    Write("ansi.ini", "; comment\n[GLOBAL]\nname = caf\xE9\nLOGIN_x\n");
    CIniFile ansi(Path("ansi.ini"));
    ASSERT_TRUE(ansi.GetString("NAME", text));
    EXPECT_EQ(text, QString::fromUtf8("café"));
    CExtStringArray keys;
    ASSERT_TRUE(ansi.GetKeys(QStringLiteral("LOGIN_"), keys));
    EXPECT_EQ(keys, (CExtStringArray{QString()})) << "a line without '=' gives an empty key";
    // A file that does not exist makes GetKeys fail, while a section without a matching key is a
    // different case.
    EXPECT_FALSE(CIniFile(Path("none.ini")).GetKeys(QStringLiteral("LOGIN_"), keys));

    // Writing accepts 40000 characters, but reading cuts the value to MaxValueLength.
    ASSERT_TRUE(ini.WriteString("long", QString(40000, QLatin1Char('x'))));
    ASSERT_TRUE(ini.GetString("long", text));
    EXPECT_EQ(text.size(), CIniFile::MaxValueLength);
}

TEST_F(Files, TextFileReadsLines)
{
    // Far longer than usual lines, to show that a line comes back in one piece and is not split at
    // a buffer's end.
    QByteArray longLine(10000, 'x');
    // Mixes CRLF and LF, an empty line and a last line without a line end; each must still count
    // as one line.
    Write("script.cmd", "dload libzqTodo.so\r\n\r\n// comment\n" + longLine + "\ncaf\xE9");
    CTextFile file;
    // Before a file is open the position is -1, the same value that Seek returns after Close.
    EXPECT_EQ(file.GetPosition(), -1);
    ASSERT_EQ(file.Open(Path("script.cmd")), 0);
    QString line;
    const QString expected[] = {QStringLiteral("dload libzqTodo.so"), QString(), QStringLiteral("// comment"),
                                QString::fromLatin1(longLine), QString::fromUtf8("café")};
    for (const QString& e : expected) {
        // With true the line end is removed, whether CRLF or LF. The result 1 means a line was
        // read, so the empty second line is not taken for the end of the file.
        ASSERT_EQ(file.ReadLine(line, true), 1);
        EXPECT_EQ(line, e);
    }
    EXPECT_EQ(file.ReadLine(line, true), 0);
    // Going back to the start works even after the end was reached, and the next read begins with
    // the first line again.
    EXPECT_EQ(file.Seek(0, SEEK_SET), 0);
    ASSERT_EQ(file.ReadLine(line, false), 1);
    // With false the line keeps its line end exactly as it stands in the file.
    EXPECT_EQ(line, QStringLiteral("dload libzqTodo.so\r\n"));
    file.Close();
    EXPECT_EQ(file.Seek(0, SEEK_SET), -1);
    EXPECT_EQ(file.Open(Path("missing.cmd")), -1);
}

// What the program reads from outside must be a regular file of a bounded
// size: a FIFO would hang the reader, a device or a file of junk would fill the
// memory. Each is refused at once, with the reason, and nothing is written.
class OutsideFiles : public Files
{
protected:
    // Builds one file of each kind that Cases lists. The derived tests rely on these names and on
    // the content of the small file.
    void SetUp() override
    {
        Write("small", "[GLOBAL]\r\nKEY=value\r\n// note\r\n");
        // Starts with the same settings as the small file, so only the size can be the reason for
        // refusing it. It is 21 + 4096 bytes long.
        Write("large", "[GLOBAL]\r\nKEY=value\r\n" + QByteArray(Limit, 'x'));
        // A FIFO without a writer blocks a plain open for reading, so a reader that does not check
        // first would hang the test.
        ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo")).constData(), 0600), 0);
        QDir(dir.path()).mkdir("folder");
    }
    struct Case {
        QString path;
        zq::FileOpen result;
        QString problem; // the reason; empty: none given
    };
    // The paths depend on the scratch folder of the running test, so the list is built on demand.
    // A missing file is CannotOpen and gives no reason, whereas refused ones state theirs.
    std::vector<Case> Cases() const
    {
        const QString notRegular = QStringLiteral("is not a regular file");
        return {
            {Path("small"), zq::FileOpen::Opened, QString()},
            {Path("large"), zq::FileOpen::Refused, QStringLiteral("is larger than %1 bytes").arg(Limit)},
            {Path("fifo"), zq::FileOpen::Refused, notRegular},
            {QStringLiteral("/dev/zero"), zq::FileOpen::Refused, notRegular},
            {Path("folder"), zq::FileOpen::Refused, notRegular},
            {Path("missing"), zq::FileOpen::CannotOpen, QString()},
        };
    }
    // Small, so that a file above the limit is cheap to create. /dev/zero, which never ends, must
    // be refused by its kind and not by reading up to here.
    static constexpr qint64 Limit = 4096;
};

TEST_F(OutsideFiles, OnlyRegularFilesWithinTheLimitAreRead)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.path.toStdString());
        QByteArray bytes;
        QString problem;
        EXPECT_EQ(zq::ReadRegularFile(c.path, Limit, bytes, problem), c.result);
        // Nothing is handed out unless the whole file was accepted; a file that is too large does
        // not give its first bytes.
        EXPECT_EQ(bytes, c.result == zq::FileOpen::Opened ? Read("small") : QByteArray());
        if (c.result == zq::FileOpen::Refused) {
            EXPECT_EQ(problem, c.problem);
            // CheckRegularFile gives the same reason as the reading function, without returning
            // content.
            EXPECT_EQ(zq::CheckRegularFile(c.path, Limit), c.problem);
        } else {
            // An empty answer also comes for the missing file, so it means no objection and does
            // not prove that the file exists.
            EXPECT_EQ(zq::CheckRegularFile(c.path, Limit), QString());
        }
    }
}

TEST_F(OutsideFiles, SettingsFilesRefuseAndKeepWhatIsThere)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.path.toStdString());
        CIniFile ini(c.path, Limit);
        // Remembered so that the entry checked below is known to be new and not left over from an
        // earlier case.
        const int logged = zq::RootLog().GetCount();
        QString text;
        EXPECT_EQ(ini.GetString("KEY", text), c.result == zq::FileOpen::Opened);
        if (c.result == zq::FileOpen::Refused) {
            const auto entries = zq::RootLog().GetEntries();
            // ASSERT, because back() on an empty list would be undefined.
            ASSERT_GT(int(entries.size()), logged);
            EXPECT_EQ(entries.back().text, QStringLiteral("Settings file '%1' %2: not read").arg(c.path, c.problem));
            // Nothing is written over what cannot be read.
            const qint64 size = QFileInfo(c.path).size();
            EXPECT_FALSE(ini.WriteString("KEY", QStringLiteral("new")));
            EXPECT_FALSE(ini.DeleteKey("KEY"));
            EXPECT_EQ(QFileInfo(c.path).size(), size);
        }
    }
    // After all cases the large file still has its 21 bytes of settings plus the 4096 filler
    // bytes.
    EXPECT_EQ(QFileInfo(Path("large")).size(), 21 + Limit);
}

TEST_F(OutsideFiles, ScriptFilesAreOpenedOnlyWhenRegularAndSmallEnough)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.path.toStdString());
        CTextFile file;
        // The preset text shows that Open always sets the reason: it becomes empty for the opened
        // file and for the missing one, and names the problem for the refused ones.
        QString refusal = QStringLiteral("unset");
        EXPECT_EQ(file.Open(c.path, Limit, &refusal), c.result == zq::FileOpen::Opened ? 0 : -1);
        EXPECT_EQ(refusal, c.problem);
    }
}

// The mark at the start decides the encoding: after it C3 A9 is read as é, without it the single
// byte E9 is. Two of its three bytes are no mark and stay text, and a file holding just the mark
// has no lines at all.
TEST_F(Files, TextFileSkipsAUtf8ByteOrderMarkAndReadsUtf8)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"bom", "\xEF\xBB\xBFinfo\r\nrec caf\xC3\xA9\n", {QStringLiteral("info"), QString::fromUtf8("rec café")}},
        {"bom only", "\xEF\xBB\xBF", {}},
        {"ansi", "info\ncaf\xE9", {QStringLiteral("info"), QString::fromUtf8("café")}},
        {"short", "\xEF\xBB", {QString::fromLatin1("\xEF\xBB")}},
        // A mark that is not at the start is text.
        {"inner", "a\n\xEF\xBB\xBF", {QStringLiteral("a"), QString::fromLatin1("\xEF\xBB\xBF")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("s.cmd", c.bytes);
        CTextFile file;
        ASSERT_EQ(file.Open(Path("s.cmd")), 0);
        QStringList lines;
        QString line;
        // Without a second argument the line ends are removed. The loop ends on any result other
        // than 1.
        while (file.ReadLine(line) == 1)
            lines << line;
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(Files, PathsAndExistence)
{
    // With true the path ends in exactly one separator, with false in none; a trailing backslash
    // is removed too. An empty path stays empty, as adding a slash would turn it into the root
    // folder.
    const struct { const char* in; bool add; const char* out; } cases[] = {
        {"/tmp/a", true, "/tmp/a/"}, {"/tmp/a/", true, "/tmp/a/"}, {"/tmp/a/", false, "/tmp/a"},
        {"/tmp/a", false, "/tmp/a"}, {"c:\\temp\\", false, "c:\\temp"}, {"", true, ""}, {"", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        QString path = QString::fromLatin1(c.in);
        SetTrailingBackslash(path, c.add);
        EXPECT_EQ(path, QString::fromLatin1(c.out));
    }
    Write("there", "x");
    EXPECT_TRUE(FileExists(Path("there")));
    EXPECT_FALSE(FileExists(Path("not-there")));
    EXPECT_FALSE(FileExists(QString()));
}

TEST_F(Files, RunProcessTakesArgumentsNeverAShell)
{
    // With true as last argument the call waits and reports the exit code: /bin/false does start,
    // but its failure counts as false.
    EXPECT_TRUE(RunProcess(QStringLiteral("/bin/true"), {}, true));
    EXPECT_FALSE(RunProcess(QStringLiteral("/bin/false"), {}, true));
    EXPECT_FALSE(RunProcess(QStringLiteral("/no/such/program"), {}, true));
    // Even without waiting, a program that cannot be started is reported.
    EXPECT_FALSE(RunProcess(QStringLiteral("/no/such/program"), {}, false));
    // Shell syntax in an argument stays one plain argument.
    const QString marker = Path("m; touch evil $(touch evil2)");
    // The name contains a semicolon and $(...). Handed over as one argument, it simply becomes the
    // name of the created file.
    EXPECT_TRUE(RunProcess(QStringLiteral("/usr/bin/touch"), {marker}, true));
    EXPECT_TRUE(QFile::exists(marker));
    // A shell would have run the embedded commands in the current folder, so that is where their
    // files are looked for.
    EXPECT_FALSE(QFile::exists(QStringLiteral("evil")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("evil2")));
    // This overload takes a whole command line and splits it itself. The quotes keep "a b"
    // together as one argument.
    EXPECT_TRUE(RunProcess(QStringLiteral("/usr/bin/touch \"") + Path("a b") + QStringLiteral("\""), true));
    EXPECT_TRUE(QFile::exists(Path("a b")));
    // An unclosed quote leaves the arguments unclear, so the call fails.
    EXPECT_FALSE(RunProcess(QStringLiteral("/usr/bin/touch \"unclosed"), true));
    // Two spaces in a row separate once and do not produce an empty argument.
    EXPECT_EQ(zq::SplitCommandLine(QStringLiteral("prog  \"a b\" c")), (QStringList{"prog", "a b", "c"}));
}

TEST(CGlobalMem, BlocksAndDeepCopies)
{
    CGlobalMem mem(16, true);
    ASSERT_NE(mem.data, nullptr);
    std::memcpy(mem.data, "0123456789abcdef", 16);
    EXPECT_EQ(zq::GlobalSize(mem.handle), 16u);
    // Free resets both the pointer and the handle, so neither still refers to the released block.
    mem.Free();
    EXPECT_EQ(mem.data, nullptr);
    EXPECT_EQ(mem.handle, nullptr);

    CLongBinaryU source;
    // Exactly 5 bytes with no terminating zero, which is why the contents are compared with memcmp
    // and a length.
    source.m_hData = zq::GlobalAlloc(5);
    std::memcpy(zq::GlobalLock(source.m_hData), "hello", 5);
    zq::GlobalUnlock(source.m_hData);
    source.m_dwDataLength = 5;
    CLongBinaryU copy(source);
    ASSERT_NE(copy.m_hData, nullptr);
    // Different handles prove a deep copy: the copy has a block of its own and does not share the
    // source's.
    EXPECT_NE(copy.m_hData, source.m_hData);
    EXPECT_EQ(std::memcmp(zq::GlobalLock(copy.m_hData), "hello", 5), 0);
    zq::GlobalUnlock(copy.m_hData);
    CLongBinaryU empty;
    // Assigning an empty object must also drop the block held so far and set the length back to 0.
    copy = empty;
    EXPECT_EQ(copy.m_hData, nullptr);
    EXPECT_EQ(copy.m_dwDataLength, 0u);

    HGLOBAL handle = zq::GlobalAlloc(3);
    {
        // Attaching to an existing handle takes over its ownership, so the handle must not be used
        // or freed after this scope.
        CGlobalMem attached(handle);
        EXPECT_TRUE(attached.owned);
        EXPECT_NE(attached.data, nullptr);
    } // freed here
    // No system can supply 2^62 bytes, so the failed allocation has to surface as an exception and
    // not as a null pointer.
    EXPECT_THROW(CGlobalMem(static_cast<std::size_t>(1) << 62, true), CMemoryException);
}

} // namespace

namespace {

// Returns the permission bits, or -1 if the file cannot be examined. The mask removes the file
// type, so the result compares directly with octal values such as 0600.
int ModeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

TEST_F(Files, TempNamesAreCreatedExclusivelyAndNeverDeleteWhatIsThere)
{
    zq::MessageAnswerer answers;
    const QString first = CExtArchive::GenerateTempFile(dir.path(), QStringLiteral(".tmp"));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(QFileInfo(first).isFile()) << "the name is taken when it is handed out";
    // Only the owner may read and write the new file, whatever may be put into it later.
    EXPECT_EQ(ModeOf(first), 0600);
    EXPECT_TRUE(first.endsWith(QStringLiteral(".tmp")));
    // The base name is a plain number, which lets the test work out the names that come next.
    const int n = QFileInfo(first).completeBaseName().toInt();
    // Files lying under the next numbers (stale or another's) are kept, and
    // the name moves on past them.
    for (int i = 1; i <= 3; ++i)
        Write(QString::number(n + i) + QStringLiteral(".tmp"), "keep");
    const QString next = CExtArchive::GenerateTempFile(dir.path(), QStringLiteral(".tmp"));
    // n + 1 to n + 3 are occupied, so the next free name is n + 4.
    EXPECT_EQ(QFileInfo(next).fileName(), QString::number(n + 4) + QStringLiteral(".tmp"));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(Read(QString::number(n + i) + QStringLiteral(".tmp")), "keep");

    // 32 taken names in a row: empty, with the reason.
    const int base = QFileInfo(next).completeBaseName().toInt() + 1;
    for (int i = 0; i < 32; ++i)
        Write(QString::number(base + i) + QStringLiteral(".tmp"), "");
    // With a place for the reason the text goes there and no message is shown; without one, as in
    // the last call, it appears as a message.
    QString problem;
    EXPECT_TRUE(CExtArchive::GenerateTempFile(dir.path(), QStringLiteral(".tmp"), &problem).isEmpty());
    EXPECT_TRUE(problem.startsWith(QStringLiteral("CExtArchive::GenerateTempFile failed"))) << problem.toStdString();
    EXPECT_TRUE(answers.Messages().empty());
    // A folder that does not exist: at once, and shown when no text is asked for.
    EXPECT_TRUE(CExtArchive::GenerateTempFile(Path("missing"), QStringLiteral(".tmp")).isEmpty());
    // Exactly one message in the whole test, so the successful calls and the one that returned its
    // reason were silent.
    ASSERT_EQ(answers.Count(), 1);
    EXPECT_TRUE(answers.LastText().startsWith(QStringLiteral("CExtArchive::GenerateTempFile failed ("))) << answers.LastText().toStdString();
}

// Each forbidden character becomes one replacement, but CR LF together become a single one, and so
// does an emoji made of two UTF-16 units. Names of one or two dots mean folders and are replaced
// completely, and an empty name becomes "_". Leading dots of longer names stay.
TEST(FileNames, SafeNamesReplaceWhatFileNamesMayNotHold)
{
    const struct {
        QString name;
        bool ascii;
        QString safe;
    } cases[] = {
        {QStringLiteral("a:b?c"), false, QStringLiteral("a_b_c")},
        {QStringLiteral("x\\y/z*\"<>|.txt"), false, QStringLiteral("x_y_z_____.txt")},
        {QStringLiteral("two\r\nlines"), false, QStringLiteral("two_lines")},
        {QStringLiteral("cr\ronly\ttab\x01"), false, QStringLiteral("cr_only_tab_")},
        {QString::fromUtf16(u"Ba\u0308r \u20AC.doc"), false, QString::fromUtf16(u"Ba\u0308r \u20AC.doc")},
        {QString::fromUtf16(u"Ba\u0308r \u20AC.doc"), true, QStringLiteral("Ba_r _.doc")},
        {QString::fromUtf16(u"\u0080\u0081x"), false, QStringLiteral("__x")},
        {QString::fromUtf16(u"\U0001F600.png"), true, QStringLiteral("_.png")},
        {QString::fromUtf16(u"\U0001F600.png"), false, QString::fromUtf16(u"\U0001F600.png")},
        {QStringLiteral("."), false, QStringLiteral("_")},
        {QStringLiteral(".."), true, QStringLiteral("__")},
        {QString(), false, QStringLiteral("_")},
        {QStringLiteral("...dots"), false, QStringLiteral("...dots")},
        {QStringLiteral("../../etc/passwd"), false, QStringLiteral(".._.._etc_passwd")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeSafeFileName(c.name, QLatin1Char('_'), c.ascii), c.safe) << c.name.toStdString();
}

TEST(FileNames, NamesOutsideTheCodePageGetReplacements)
{
    // é and the euro sign both exist in the Western ANSI code page, so the name is returned
    // unchanged.
    EXPECT_EQ(ReplaceNonAnsi(QString::fromUtf16(u"Caf\u00E9 \u20AC.txt"), QLatin1Char('_')),
              QString::fromUtf16(u"Caf\u00E9 \u20AC.txt"));
    // Š is in the code page and stays, while č, ů and the emoji are replaced by one character
    // each.
    EXPECT_EQ(ReplaceNonAnsi(QString::fromUtf16(u"\u0160e\u010Dk\u016F \U0001F600"), QLatin1Char('_')),
              QString::fromUtf16(u"\u0160e_k_ _"));
}

TEST(FileNames, NameFromPath)
{
    EXPECT_EQ(FileNameFromPath(QStringLiteral("/home/u/report.pdf")), QStringLiteral("report.pdf"));
    EXPECT_EQ(FileNameFromPath(QStringLiteral("C:\\Temp\\a.txt")), QStringLiteral("a.txt"));
    EXPECT_EQ(FileNameFromPath(QStringLiteral("plain")), QStringLiteral("plain"));
    EXPECT_EQ(FileNameFromPath(QStringLiteral("dir/")), QString());
}

TEST_F(Files, DuplicateCopiesRegularFilesAndSaysWhatFailed)
{
    zq::MessageAnswerer answers;
    QByteArray bytes;
    // As 31 is odd, i * 31 runs through all 256 byte values, among them zero bytes and line ends
    // that a copy in text mode could alter.
    for (int i = 0; i < 200000; ++i)
        bytes.append(char(i * 31));
    Write("source", bytes);
    // The target already exists, so the copy has to replace its content completely.
    Write("target", "longer old content that must go away entirely........................");
    EXPECT_EQ(Duplicate(Path("source"), Path("target")), 1);
    EXPECT_EQ(Read("target"), bytes);
    EXPECT_EQ(Duplicate(Path("missing"), Path("t2")), 0);
    EXPECT_EQ(answers.LastText(), QStringLiteral("Duplicate: Cannot open input file ") + Path("missing"));
    // The input is opened first, so a failure there does not leave an empty target behind.
    EXPECT_FALSE(QFileInfo::exists(Path("t2")));
    EXPECT_EQ(Duplicate(Path("source"), Path("no/dir/t")), 0);
    EXPECT_EQ(answers.LastText(), QStringLiteral("Duplicate: Cannot open output file ") + Path("no/dir/t"));
    // A FIFO is not read (it would wait for a writer).
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo")).constData(), 0600), 0);
    EXPECT_EQ(Duplicate(Path("fifo"), Path("t3")), 0);
    EXPECT_EQ(answers.LastText(), QStringLiteral("Duplicate: Cannot open input file ") + Path("fifo"));
}

TEST_F(Files, DuplicateRefusesWhatIsLargerThanItsLimit)
{
    zq::MessageAnswerer answers;
    Write("source", QByteArray(1000, 'x'));
    // The limit itself is still allowed: 1000 bytes pass a limit of 1000 and fail one of 999.
    EXPECT_EQ(Duplicate(Path("source"), Path("fits"), 1000), 1);
    EXPECT_EQ(Read("fits").size(), 1000);
    EXPECT_EQ(Duplicate(Path("source"), Path("over"), 999), 0);
    EXPECT_EQ(answers.LastText(), QStringLiteral("Duplicate: Input file %1 is larger than 999 bytes").arg(Path("source")));
    EXPECT_FALSE(QFileInfo::exists(Path("over")));
    // A file whose size says nothing of its content (the kernel's files say
    // 0) is stopped at the limit while it is copied, and nothing is kept.
    const QString status = QStringLiteral("/proc/self/status");
    // Makes sure of the condition this case depends on: the reported size is 0, so a check of the
    // size beforehand cannot catch it.
    ASSERT_EQ(QFileInfo(status).size(), 0);
    EXPECT_EQ(Duplicate(status, Path("grown"), 10), 0);
    EXPECT_EQ(answers.LastText(), QStringLiteral("Duplicate: Input file %1 is larger than 10 bytes").arg(status));
    // The part copied before the limit was reached has been removed again.
    EXPECT_FALSE(QFileInfo::exists(Path("grown")));
}

TEST_F(Files, ReadOnlyIsTheWritePermissionAndRemoveTakesFilesOnly)
{
    Write("doc", "x");
    ::chmod(QFile::encodeName(Path("doc")).constData(), 0664);
    EXPECT_EQ(SetFileReadOnly(Path("doc"), true), 1);
    // From 0664 every write bit is taken away, for owner, group and others.
    EXPECT_EQ(ModeOf(Path("doc")), 0444);
    EXPECT_TRUE(IsFileReadOnly(Path("doc")));
    EXPECT_EQ(SetFileReadOnly(Path("doc"), false), 1);
    // Only the owner gets the write permission back. The group's, present in 0664 at the start,
    // does not return, so the two calls do not restore the original mode.
    EXPECT_EQ(ModeOf(Path("doc")), 0644);
    EXPECT_FALSE(IsFileReadOnly(Path("doc")));
    EXPECT_EQ(SetFileReadOnly(Path("missing"), true), 0);

    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    // A folder is not removed even when it is empty; the call returns 0 and the folder stays.
    EXPECT_EQ(RemoveFile(Path("folder")), 0);
    EXPECT_TRUE(QFileInfo(Path("folder")).isDir());
    EXPECT_EQ(RemoveFile(Path("doc")), 1);
    // The second removal finds no file and returns 0, so a missing file does not count as removed.
    EXPECT_EQ(RemoveFile(Path("doc")), 0);
}

TEST_F(Files, CrcOfRegularFilesOnly)
{
    // The CRC32 of "123456789" is the check value 0xCBF43926 (above 2^31).
    Write("check", "123456789");
    bool ok = false;
    EXPECT_EQ(GetFileCRC32(Path("check"), &ok), 0xCBF43926u);
    EXPECT_TRUE(ok);
    Write("empty", "");
    // An empty file has the CRC 0 as well, the same number a failure returns. Only the flag tells
    // the two apart.
    EXPECT_EQ(GetFileCRC32(Path("empty"), &ok), 0u);
    EXPECT_TRUE(ok);
    // The flag is still true from the empty file, so this also shows that a failure resets it.
    EXPECT_EQ(GetFileCRC32(Path("missing"), &ok), 0u);
    EXPECT_FALSE(ok);
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo")).constData(), 0600), 0);
    // The FIFO has no writer, so the call must refuse it without waiting for data.
    EXPECT_EQ(GetFileCRC32(Path("fifo"), &ok), 0u);
    EXPECT_FALSE(ok);
}
