// Tests of CIniFile, CTextFile, regular files, paths, RunProcess and the
// memory blocks.
#include "core/CAppLog.h"
#include "core/CException.h"
#include "core/CGlobalMem.h"
#include "core/CIniFile.h"
#include "core/CTextFile.h"
#include "core/FileUtil.h"
#include "core/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class Files : public ::testing::Test
{
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }
    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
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
    EXPECT_FALSE(ini.GetString("missing", text));
    EXPECT_EQ(text, QStringLiteral("ERROR"));

    ASSERT_TRUE(ini.WriteString("LOGIN_b", QStringLiteral("ZQE1:abc=+/=")));
    ASSERT_TRUE(ini.WriteString("LOGIN_a", QStringLiteral("  spaced value;#q ")));
    ASSERT_TRUE(ini.WriteString("PROFILE_LASTUSED", QStringLiteral("b")));
    ASSERT_TRUE(ini.WriteString("DBSTART", QStringLiteral("x"), QStringLiteral("Other")));
    ASSERT_TRUE(ini.WriteString("login_B", QStringLiteral("replaced"), QStringLiteral("global")));
    EXPECT_EQ(Read("zqProfile.ini"),
              QByteArray("[GLOBAL]\r\nLOGIN_b=replaced\r\nLOGIN_a=  spaced value;#q \r\nPROFILE_LASTUSED=b\r\n[Other]\r\nDBSTART=x\r\n"));

    EXPECT_TRUE(ini.GetString("Login_A", text, QStringLiteral("Global")));
    EXPECT_EQ(text, QStringLiteral("spaced value;#q"));
    EXPECT_TRUE(ini.GetString("DBSTART", text, QStringLiteral("OTHER")));
    EXPECT_FALSE(ini.GetString("DBSTART", text));

    CExtStringArray keys{QStringLiteral("kept")};
    ASSERT_TRUE(ini.GetKeys(QStringLiteral("LOGIN_"), keys));
    EXPECT_EQ(keys, (CExtStringArray{QStringLiteral("kept"), QStringLiteral("b"), QStringLiteral("a")}));

    ASSERT_TRUE(ini.WriteString("LOGIN_b", nullptr));
    EXPECT_FALSE(ini.GetString("LOGIN_b", text));
    EXPECT_TRUE(ini.DeleteKey("not there"));

    ASSERT_TRUE(ini.WriteInt("count", -12));
    EXPECT_EQ(ini.GetInt("count"), -12);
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
    EXPECT_FALSE(ini.WriteString("key", QStringLiteral("a\r\nINJECTED=1")));
    EXPECT_FALSE(ini.WriteString("ke\ny", QStringLiteral("v")));
    EXPECT_FALSE(QFile::exists(Path("gui.ini")));

    ASSERT_TRUE(ini.WriteString("name", QString::fromUtf8("Zürich 中")));
    QString text;
    ASSERT_TRUE(ini.GetString("name", text));
    EXPECT_EQ(text, QString::fromUtf8("Zürich 中"));

    Write("ansi.ini", "; comment\n[GLOBAL]\nname = caf\xE9\nLOGIN_x\n");
    CIniFile ansi(Path("ansi.ini"));
    ASSERT_TRUE(ansi.GetString("NAME", text));
    EXPECT_EQ(text, QString::fromUtf8("café"));
    CExtStringArray keys;
    ASSERT_TRUE(ansi.GetKeys(QStringLiteral("LOGIN_"), keys));
    EXPECT_EQ(keys, (CExtStringArray{QString()})) << "a line without '=' gives an empty key";
    EXPECT_FALSE(CIniFile(Path("none.ini")).GetKeys(QStringLiteral("LOGIN_"), keys));

    ASSERT_TRUE(ini.WriteString("long", QString(40000, QLatin1Char('x'))));
    ASSERT_TRUE(ini.GetString("long", text));
    EXPECT_EQ(text.size(), CIniFile::MaxValueLength);
}

TEST_F(Files, TextFileReadsLines)
{
    QByteArray longLine(10000, 'x');
    Write("script.cmd", "dload libzqTodo.so\r\n\r\n// comment\n" + longLine + "\ncaf\xE9");
    CTextFile file;
    EXPECT_EQ(file.GetPosition(), -1);
    ASSERT_EQ(file.Open(Path("script.cmd")), 0);
    QString line;
    const QString expected[] = {QStringLiteral("dload libzqTodo.so"), QString(), QStringLiteral("// comment"),
                                QString::fromLatin1(longLine), QString::fromUtf8("café")};
    for (const QString& e : expected) {
        ASSERT_EQ(file.ReadLine(line, true), 1);
        EXPECT_EQ(line, e);
    }
    EXPECT_EQ(file.ReadLine(line, true), 0);
    EXPECT_EQ(file.Seek(0, SEEK_SET), 0);
    ASSERT_EQ(file.ReadLine(line, false), 1);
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
    void SetUp() override
    {
        Write("small", "[GLOBAL]\r\nKEY=value\r\n// note\r\n");
        Write("large", "[GLOBAL]\r\nKEY=value\r\n" + QByteArray(Limit, 'x'));
        ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo")).constData(), 0600), 0);
        QDir(dir.path()).mkdir("folder");
    }
    struct Case {
        QString path;
        zq::FileOpen result;
        QString problem; // the reason; empty: none given
    };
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
    static constexpr qint64 Limit = 4096;
};

TEST_F(OutsideFiles, OnlyRegularFilesWithinTheLimitAreRead)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.path.toStdString());
        QByteArray bytes;
        QString problem;
        EXPECT_EQ(zq::ReadRegularFile(c.path, Limit, bytes, problem), c.result);
        EXPECT_EQ(bytes, c.result == zq::FileOpen::Opened ? Read("small") : QByteArray());
        if (c.result == zq::FileOpen::Refused) {
            EXPECT_EQ(problem, c.problem);
            EXPECT_EQ(zq::CheckRegularFile(c.path, Limit), c.problem);
        } else {
            EXPECT_EQ(zq::CheckRegularFile(c.path, Limit), QString());
        }
    }
}

TEST_F(OutsideFiles, SettingsFilesRefuseAndKeepWhatIsThere)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.path.toStdString());
        CIniFile ini(c.path, Limit);
        const int logged = zq::RootLog().GetCount();
        QString text;
        EXPECT_EQ(ini.GetString("KEY", text), c.result == zq::FileOpen::Opened);
        if (c.result == zq::FileOpen::Refused) {
            const auto entries = zq::RootLog().GetEntries();
            ASSERT_GT(int(entries.size()), logged);
            EXPECT_EQ(entries.back().text, QStringLiteral("Settings file '%1' %2: not read").arg(c.path, c.problem));
            // Nothing is written over what cannot be read.
            const qint64 size = QFileInfo(c.path).size();
            EXPECT_FALSE(ini.WriteString("KEY", QStringLiteral("new")));
            EXPECT_FALSE(ini.DeleteKey("KEY"));
            EXPECT_EQ(QFileInfo(c.path).size(), size);
        }
    }
    EXPECT_EQ(QFileInfo(Path("large")).size(), 21 + Limit);
}

TEST_F(OutsideFiles, ScriptFilesAreOpenedOnlyWhenRegularAndSmallEnough)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.path.toStdString());
        CTextFile file;
        QString refusal = QStringLiteral("unset");
        EXPECT_EQ(file.Open(c.path, Limit, &refusal), c.result == zq::FileOpen::Opened ? 0 : -1);
        EXPECT_EQ(refusal, c.problem);
    }
}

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
        while (file.ReadLine(line) == 1)
            lines << line;
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(Files, PathsAndExistence)
{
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
    EXPECT_TRUE(RunProcess(QStringLiteral("/bin/true"), {}, true));
    EXPECT_FALSE(RunProcess(QStringLiteral("/bin/false"), {}, true));
    EXPECT_FALSE(RunProcess(QStringLiteral("/no/such/program"), {}, true));
    EXPECT_FALSE(RunProcess(QStringLiteral("/no/such/program"), {}, false));
    // Shell syntax in an argument stays one plain argument.
    const QString marker = Path("m; touch evil $(touch evil2)");
    EXPECT_TRUE(RunProcess(QStringLiteral("/usr/bin/touch"), {marker}, true));
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_FALSE(QFile::exists(QStringLiteral("evil")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("evil2")));
    EXPECT_TRUE(RunProcess(QStringLiteral("/usr/bin/touch \"") + Path("a b") + QStringLiteral("\""), true));
    EXPECT_TRUE(QFile::exists(Path("a b")));
    EXPECT_FALSE(RunProcess(QStringLiteral("/usr/bin/touch \"unclosed"), true));
    EXPECT_EQ(zq::SplitCommandLine(QStringLiteral("prog  \"a b\" c")), (QStringList{"prog", "a b", "c"}));
}

TEST(CGlobalMem, BlocksAndDeepCopies)
{
    CGlobalMem mem(16, true);
    ASSERT_NE(mem.data, nullptr);
    std::memcpy(mem.data, "0123456789abcdef", 16);
    EXPECT_EQ(zq::GlobalSize(mem.handle), 16u);
    mem.Free();
    EXPECT_EQ(mem.data, nullptr);
    EXPECT_EQ(mem.handle, nullptr);

    CLongBinaryU source;
    source.m_hData = zq::GlobalAlloc(5);
    std::memcpy(zq::GlobalLock(source.m_hData), "hello", 5);
    zq::GlobalUnlock(source.m_hData);
    source.m_dwDataLength = 5;
    CLongBinaryU copy(source);
    ASSERT_NE(copy.m_hData, nullptr);
    EXPECT_NE(copy.m_hData, source.m_hData);
    EXPECT_EQ(std::memcmp(zq::GlobalLock(copy.m_hData), "hello", 5), 0);
    zq::GlobalUnlock(copy.m_hData);
    CLongBinaryU empty;
    copy = empty;
    EXPECT_EQ(copy.m_hData, nullptr);
    EXPECT_EQ(copy.m_dwDataLength, 0u);

    HGLOBAL handle = zq::GlobalAlloc(3);
    {
        CGlobalMem attached(handle);
        EXPECT_TRUE(attached.owned);
        EXPECT_NE(attached.data, nullptr);
    } // freed here
    EXPECT_THROW(CGlobalMem(static_cast<std::size_t>(1) << 62, true), CMemoryException);
}

} // namespace
