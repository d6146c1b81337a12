// Console commands: splitting a command line, listing, scripts and the
// built-in switches.
#include "host/tests/HostTestSupport.h"

#include "host/BuiltinCommands.h"
#include "host/ConsoleArgs.h"

#include "core/CTextFile.h"

#include <QFile>

#include <algorithm>
#include <optional>

#include <sys/stat.h>

using namespace zq::host;
using namespace zq::test;

namespace {

// AddCommand takes a plain function pointer, which can carry no state, so Record and the tests
// share this function-local static. It outlives each fixture, which is why SetUp empties it.
std::vector<QString>& Recorded()
{
    static std::vector<QString> args;
    return args;
}

int Record(const char16_t* args)
{
    Recorded().push_back(zq::dyn::Text(args));
    return 0;
}

class CommandsTest : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        Recorded().clear();
        Services()->AddCommand(u"rec", u"records its arguments", Record);
    }

    // Writes the bytes as they are: without QIODevice::Text no line ending is translated, so CRLF,
    // LF and a byte-order mark reach the script reader unchanged. The QFile destructor closes the
    // file before a caller can run the script.
    QString WriteScript(const QString& name, const QByteArray& text)
    {
        const QString path = m_temp.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
};

TEST_F(CommandsTest, ALineSplitsAtItsFirstBlank)
{
    struct Case {
        QString line;
        QString args;
    };
    // One blank ends the name and is dropped; whatever follows is passed on untouched. In "rec
    // -1" the second blank belongs to the arguments, giving " -1", and trailing blanks survive as
    // well.
    const Case cases[] = {
        {QStringLiteral("rec"), QString()},
        {QStringLiteral("rec "), QString()},
        {QStringLiteral("rec  -1"), QStringLiteral(" -1")},
        {QStringLiteral("rec a b  "), QStringLiteral("a b  ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        Recorded().clear();
        ClearLog();
        EXPECT_TRUE(Reg().commands.Execute(c.line));
        ASSERT_EQ(Recorded().size(), 1u);
        EXPECT_EQ(Recorded()[0], c.args);
        EXPECT_TRUE(Logged(c.line)) << "every command line is echoed";
    }
}

TEST_F(CommandsTest, UnknownNamesAndCaseAreErrors)
{
    // Execute does not trim its line: " rec" splits at the blank in position 0, which leaves an
    // empty name, hence the message with '' below. "Rec" fails because names are compared with
    // case.
    const QString lines[] = {QStringLiteral(" rec"), QStringLiteral("Rec"), QStringLiteral("nosuch x")};
    for (const auto& line : lines) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_THROW(Reg().commands.Execute(line), CException);
    }
    EXPECT_TRUE(Logged(QStringLiteral("Command '' does not exist")));
    EXPECT_TRUE(Logged(QStringLiteral("Command 'Rec' does not exist")));
    EXPECT_TRUE(Recorded().empty());
}

TEST_F(CommandsTest, DuplicateKeepsTheFirstAndAddCutsLongTexts)
{
    Services()->AddCommand(u"rec", u"second", nullptr);
    EXPECT_TRUE(Logged(QStringLiteral("Command 'rec' already exists")));
    EXPECT_EQ(zq::dyn::Text(Reg().commands.Get(QStringLiteral("rec")).description), QStringLiteral("records its arguments"));

    // Overlong names and descriptions are shortened, not refused: 40 characters of name become 31
    // and 2000 of description become 1023. The command is then found under the shortened name.
    const std::u16string longName(40, u'n');
    const std::u16string longText(2000, u'd');
    Services()->AddCommand(longName.c_str(), longText.c_str(), nullptr);
    const s_DynCmd cmd = Reg().commands.Get(QString(31, u'n'));
    EXPECT_EQ(zq::dyn::Text(cmd.description).size(), 1023);
    EXPECT_FALSE(Reg().commands.Execute(QString(31, u'n'))) << "a command without a handler";
}

TEST_F(CommandsTest, CmdlistIsInCaseInsensitiveOrder)
{
    RequestBuiltinCommands();
    Services()->AddCommand(u"Zeta", u"z", Record);
    Services()->AddCommand(u"alpha", u"a", Record);
    ClearLog();
    Reg().commands.Execute(QStringLiteral("cmdlist"));
    auto lines = LoggedTexts();
    lines.erase(lines.begin()); // the echo
    // 17 startup commands, rec from SetUp, Zeta and alpha make 20 lines once the echo is gone.
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines.front(), QStringLiteral("alpha (a)"));
    EXPECT_EQ(lines[1], QStringLiteral("clr (Clear log)"));
    EXPECT_EQ(lines[2], QStringLiteral("cmdlist (Command list)"));
    EXPECT_EQ(lines.back(), QStringLiteral("Zeta (z)"));
    // Compares without case because an ordinary comparison would put Zeta ahead of alpha: 'Z' is
    // 0x5A and 'a' is 0x61. The predicate has to be a strict less-than, as std::is_sorted
    // requires.
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }));
}

TEST_F(CommandsTest, ScriptsSkipCommentsAndBlankLinesAndKeepTrailingText)
{
    // Mixes CRLF and LF endings and leaves the last line without one. Leading blanks and tabs are
    // stripped and so is the CR, while trailing blanks stay. Two slashes make a comment where they
    // begin the text of a line; after a command they are part of its arguments.
    const QString path = WriteScript(QStringLiteral("a.cmd"),
                                     "  rec one\r\n"
                                     "\t// a comment\r\n"
                                     "\r\n"
                                     "   \t\r\n"
                                     "rec two // a remark\n"
                                     "\t rec three   \n"
                                     "//rec never\n"
                                     "rec last");
    EXPECT_EQ(Reg().commands.RunScript(path), 0);
    const std::vector<QString> expected = {QStringLiteral("one"), QStringLiteral("two // a remark"), QStringLiteral("three   "),
                                           QStringLiteral("last")};
    EXPECT_EQ(Recorded(), expected);
}

TEST_F(CommandsTest, AnUnknownCommandStopsTheScriptAndNamesItsLine)
{
    RequestBuiltinCommands();
    const QString path = WriteScript(QStringLiteral("b.cmd"), "rec a\n// note\nnosuch x\nrec b\n");
    EXPECT_THROW(Reg().commands.Execute(QStringLiteral("load ") + path), CException);
    EXPECT_EQ(Recorded(), std::vector<QString> {QStringLiteral("a")});
    EXPECT_TRUE(Logged(QStringLiteral("Script '%1' stopped at line 3: Command 'nosuch' does not exist").arg(path)));

    ClearLog();
    const QString missing = m_temp.filePath(QStringLiteral("missing.cmd"));
    EXPECT_NO_THROW(Reg().commands.Execute(QStringLiteral("load ") + missing));
    EXPECT_EQ(LoggedTexts().size(), 2u) << "the command line, then what was wrong";
    EXPECT_TRUE(Logged(QStringLiteral("Script file '%1' cannot be opened").arg(missing)));
}

TEST_F(CommandsTest, NestedLoadsAreBounded)
{
    RequestBuiltinCommands();
    const QString path = m_temp.filePath(QStringLiteral("self.cmd"));
    // The script loads itself between two recorded commands. With a limit of 16, sixteen levels
    // record x, the seventeenth load is refused with one message, and because a refusal does not
    // throw, all sixteen levels continue and record after.
    WriteScript(QStringLiteral("self.cmd"), "rec x\nload " + path.toLocal8Bit() + "\nrec after\n");
    EXPECT_EQ(Reg().commands.RunScript(path), 0);
    EXPECT_EQ(std::count(Recorded().begin(), Recorded().end(), QStringLiteral("x")), CDynCmd::MaxScriptDepth);
    EXPECT_EQ(std::count(Recorded().begin(), Recorded().end(), QStringLiteral("after")), CDynCmd::MaxScriptDepth);
    EXPECT_EQ(CountLogged(QStringLiteral("Script '%1' not run: scripts nested deeper than 16").arg(path)), 1);
}

// A script that is a FIFO would hang the program, a device or a file of junk
// would fill the memory: each is refused at once and the log says why.
TEST_F(CommandsTest, ScriptsThatAreNoRegularFilesOrTooLargeAreRefused)
{
    RequestBuiltinCommands();
    const QString fifo = m_temp.filePath(QStringLiteral("fifo.cmd"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Ten bytes over the limit, the length of the first line with its newline. That line is a
    // valid command, so an empty Recorded() at the end shows that the size is checked before
    // anything runs.
    const QString large = WriteScript(QStringLiteral("large.cmd"),
                                      "rec first\n" + QByteArray(CTextFile::DefaultMaxFileSize, '/'));
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {fifo, QStringLiteral("is not a regular file")},
        {QStringLiteral("/dev/zero"), QStringLiteral("is not a regular file")},
        {m_temp.path(), QStringLiteral("is not a regular file")},
        {large, QStringLiteral("is larger than %1 bytes").arg(CTextFile::DefaultMaxFileSize)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ClearLog();
        EXPECT_EQ(Reg().commands.RunScript(c.path), -1);
        EXPECT_NO_THROW(Reg().commands.Execute(QStringLiteral("load ") + c.path));
        EXPECT_EQ(CountLogged(QStringLiteral("Script '%1' %2: not run").arg(c.path, c.reason)), 2);
    }
    EXPECT_TRUE(Recorded().empty());
}

// Editors put a UTF-8 byte-order mark in front of the first command.
TEST_F(CommandsTest, AByteOrderMarkBeforeTheFirstCommandIsSkipped)
{
    RequestBuiltinCommands();
    // Left in place, the mark would become part of the name and Execute would throw for an unknown
    // command. The last hex escape of the mark ends there because r is no hex digit; a command
    // starting with a to f would need the literal split.
    const QString path = WriteScript(QStringLiteral("bom.cmd"), "\xEF\xBB\xBFrec caf\xC3\xA9\r\nrec two\r\n");
    EXPECT_NO_THROW(Reg().commands.Execute(QStringLiteral("load ") + path));
    const std::vector<QString> expected = {QString::fromUtf8("café"), QStringLiteral("two")};
    EXPECT_EQ(Recorded(), expected);
}

// Numbers are read as int: one that does not fit is refused with a message,
// never cut to 32 bits (4294967297 would become 1).
TEST_F(CommandsTest, NumbersOutOfRangeAreRefusedWithAMessage)
{
    // An empty value means refused. The lowest int is written as -2147483647 - 1 because the
    // literal 2147483648 does not fit an int. " +7 rest" shows that a leading blank and a plus
    // sign are accepted and text after the number is ignored.
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {" +7 rest", 7},
        {"4294967297", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ClearLog();
        EXPECT_EQ(ReadConsoleInt(QString::fromLatin1(c.text)), c.value);
        EXPECT_EQ(LoggedTexts().size(), c.value ? 0u : 1u);
        if (!c.value) {
            EXPECT_TRUE(Logged(QStringLiteral("Number %1 is out of range (-2147483648 to 2147483647)")
                                   .arg(QString::fromLatin1(c.text))));
        }
    }
    RequestBuiltinCommands();
    Reg().commands.Execute(QStringLiteral("debug 1"));
    // The low 32 bits of 4294967296 are 0, so a cut value would have switched the mode from 1 to
    // 0.
    Reg().commands.Execute(QStringLiteral("debug 4294967296"));
    EXPECT_EQ(Reg().trace.GetMode(), 1) << "4294967296 is not 0";
    Reg().commands.Execute(QStringLiteral("debug 0"));
}

TEST_F(CommandsTest, SwitchesReadOneNumber)
{
    RequestBuiltinCommands();
    struct Case {
        QString line;
        bool developer;
        bool wordWrap;
    };
    // The rows depend on their order, as each starts from the state the previous one left. A text
    // that is no number changes nothing: "developer abc" keeps true from the row before. For
    // wordwrap, 2 switches on and -1 switches off.
    const Case cases[] = {
        {QStringLiteral("developer 1"), true, false},
        {QStringLiteral("developer abc"), true, false},
        {QStringLiteral("developer 0"), false, false},
        {QStringLiteral("wordwrap 2"), false, true},
        {QStringLiteral("wordwrap x"), false, true},
        {QStringLiteral("wordwrap -1"), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        Reg().commands.Execute(c.line);
        EXPECT_EQ(Context().developer, c.developer);
        EXPECT_EQ(Context().wordWrap, c.wordWrap);
    }
    ClearLog();
    // Without an argument the commands report the state, here the false left by the last rows.
    Reg().commands.Execute(QStringLiteral("developer"));
    Reg().commands.Execute(QStringLiteral("wordwrap"));
    EXPECT_TRUE(Logged(QStringLiteral("developer OFF")));
    EXPECT_TRUE(Logged(QStringLiteral("wordwrap OFF")));

    Reg().commands.Execute(QStringLiteral("debug 1"));
    Reg().commands.Execute(QStringLiteral("debug 3"));
    EXPECT_EQ(Reg().trace.GetMode(), 1);
    Reg().commands.Execute(QStringLiteral("debug 0"));
}

TEST_F(CommandsTest, InfoWhileNotConnectedEndsWithTheNotice)
{
    RequestBuiltinCommands();
    Context().guiIniPath = QStringLiteral("/somewhere/gui.ini");
    ClearLog();
    Reg().commands.Execute(QStringLiteral("info"));
    const auto lines = LoggedTexts();
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[2], QStringLiteral("GUI INI file: "));
    EXPECT_EQ(lines.back(), QStringLiteral("Not connected to DB"));
}

TEST_F(CommandsTest, StartupRequestsNameTheSeventeenCommands)
{
    int n = 0;
    for (const auto& r : StartupCommandRequests())
        n += r.type == DYNMSG_COMMAND ? 1 : 0;
    EXPECT_EQ(n, 17);
    RequestBuiltinCommands();
    EXPECT_EQ(Reg().commands.GetSize(), 18); // with "rec"
    EXPECT_LT(Reg().commands.Find(QStringLiteral("dbusage")), 0);
    // dbusage is registered on request and is not among the startup commands. The array is a
    // temporary that lives until the end of this statement, so its pointer is valid for the
    // duration of the call.
    Services()->Broadcast(std::array {zq::dyn::NameRequest(DYNMSG_COMMAND, u"dbusage")}.data());
    EXPECT_GE(Reg().commands.Find(QStringLiteral("dbusage")), 0);
}

} // namespace

namespace {

TEST_F(CommandsTest, ModlistNamesTheProgramAndItsLibraries)
{
    RequestBuiltinCommands();
    ClearLog();
    Reg().commands.Execute(QStringLiteral("modlist"));
    const auto lines = LoggedTexts();
    ASSERT_GT(lines.size(), 3u);
    EXPECT_TRUE(lines[1].endsWith(u"HostRegistriesTest"));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.endsWith(u"/libzqcore.so"); }));
}

} // namespace
