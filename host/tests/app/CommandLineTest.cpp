// The program's command line.
#include "host/app/CommandLine.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(CommandLineTest, OptionsAndErrors)
{
    struct Case {
        const char* text;
        bool ok;
        int startCache;
        const char* name;
        const char* autoexec;
        bool console;
    };
    // A value that is not a number still passes and leaves `startCache` at 0, while a missing
    // value fails the line. A repeated option keeps its last value, and option names must match in
    // case.
    const Case cases[] = {
        {"", true, 0, "", "", false},
        {"-f 2 -console", true, 2, "", "", true},
        {"-f word", true, 0, "", "", false},
        {"-f", false, 0, "", "", false},
        {"-pname \"My profile\" -autoexec \"a b.cmd\"", true, 0, "My profile", "a b.cmd", false},
        {"-pname A -pname B", true, 0, "B", "", false},
        {"-pname \"unclosed", false, 0, "", "", false},
        {"-Console", false, 0, "", "", false},
        {"stray", false, 0, "", "", false},
        {"-dbconnect", false, 0, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Made anew for each row, so an option read from one line cannot satisfy the checks of the
        // next.
        zq::app::CommandLine out;
        EXPECT_EQ(zq::app::ReadCommandLine(QString::fromUtf8(c.text), out), c.ok);
        // For a refused line only the return value is checked; the other columns of such rows are
        // fillers.
        if (!c.ok)
            continue;
        EXPECT_EQ(out.startCache, c.startCache);
        EXPECT_EQ(out.profileName, QString::fromUtf8(c.name));
        EXPECT_EQ(out.autoexec, QString::fromUtf8(c.autoexec));
        EXPECT_EQ(out.console, c.console);
    }
}

TEST(CommandLineTest, ProfileFileBecomesAbsoluteScriptsStayAsGiven)
{
    zq::app::CommandLine out;
    // Asserted, since the fields are worth comparing only after a successful read.
    ASSERT_TRUE(zq::app::ReadCommandLine(QStringLiteral("-pfile rel/p.ini -dbconnect rel/s.cmd"), out));
    EXPECT_EQ(out.profilePath, QDir::current().absoluteFilePath(QStringLiteral("rel/p.ini")));
    EXPECT_EQ(out.dbconnect, QStringLiteral("rel/s.cmd"));
}

} // namespace
