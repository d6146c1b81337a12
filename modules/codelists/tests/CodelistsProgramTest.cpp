// The whole program, unattended, with the code-lists module loaded before
// the edition: the console lists show the module, its views and functions;
// the index list opens, and an index list's record opens in its form; the
// module's CURRENCY table object is in the facade's table list.
#include "tests/support/ProgramRun.h"


#include <gtest/gtest.h>

namespace {

using zq::test::ProgramArgs;
using zq::test::RunProgram;
using zq::test::Workspace;

void Expect(const QString& log, const std::vector<std::pair<QString, bool>>& lines)
{
    for (const auto& [text, present] : lines)
        EXPECT_EQ(log.contains(text), present) << (present ? "missing: " : "unexpected: ") << text.toStdString();
}

TEST(CodelistsProgram, LoadedBeforeTheEditionItsViewsAndFunctionsAreListed)
{
    zq::test::ScratchDatabase db;
    {
        auto s = db.attach();
        s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, OWNERU, "
                  "OWNERG, UMASK, \"TYPE\") VALUES (95001, '1000095001', 'LINDEX', 0, 1, 1, 67, 0, 0, 0, 1, 0)");
        s.execute("INSERT INTO LINDEX (ID, REG_ID, LINDEX, NAME, CODING) VALUES (95002, 95001, 17, 'Program list', 1)");
        s.execute("INSERT INTO LINDEX_ELEM (ID, REG_ID, LINDEX, \"VALUE\", NAME) VALUES (95003, 95001, 95002, 1, 'one')");
    }
    Workspace ws(db);
    const QString autoexec = ws.Script(QStringLiteral("autoexec.cmd"),
                                       {QStringLiteral("dload libzqCodebook.so"), QStringLiteral("dload libzqAdmin.so")});
    const QString dbconnect = ws.Script(QStringLiteral("s.cmd"),
                                        {QStringLiteral("dlist"), QStringLiteral("vlist"), QStringLiteral("flist"),
                                         QStringLiteral("vopen 39014"), QStringLiteral("ropen 1000095001"),
                                         QStringLiteral("vopen 39000"), QStringLiteral("dbusage"), QStringLiteral("quit")});
    const auto r = RunProgram(ws, ProgramArgs(ws, dbconnect, autoexec));
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    Expect(r.log, {
        {QStringLiteral("ZQ Standard, version 1 ("), true},                    // dlist
        {QStringLiteral("\t39000\tSupported languages\n"), true},             // vlist: what the edition asked for
        {QStringLiteral("\t39014\tIndex list\n"), true},
        {QStringLiteral("\t39015\tIndex element\n"), true},
        {QStringLiteral("\t39000\tSupported &languages\t"), true},         // flist
        {QStringLiteral("\t39014\t&Index list\t"), true},
        {QStringLiteral("Function with ID 39000 does not exist"), false},    // the edition's menu rows are placed
        {QStringLiteral("View with ID 39015 does not exist"), false},
        {QStringLiteral("No table object of CURRENCY (72)"), false},         // the module registered it
        {QStringLiteral("(CURRENCY, cache type 1)"), true},                  // dbusage
        {QStringLiteral("has no window in this program"), false},          // the lists and the form open
        {QStringLiteral("Cannot open"), false},
        {QStringLiteral("This record no longer exists"), false},
        {QStringLiteral("Connected to database"), true},
        {QStringLiteral("Shutting down"), true},
    });
}

} // namespace
