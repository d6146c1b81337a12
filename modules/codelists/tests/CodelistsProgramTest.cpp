// The whole program, unattended, with the code-lists module loaded before
// the edition: the console lists show the module, its views and functions;
// a view whose window the module does not have yet is refused and logged;
// the module's CURRENCY table object is in the facade's table list.
#include "tests/support/ProgramRun.h"

#include <QFile>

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
    Workspace ws(db);
    const QString autoexec = ws.Script(QStringLiteral("autoexec.cmd"),
                                       {QStringLiteral("dload libzqCodebook.so"), QStringLiteral("dload libzqAdmin.so")});
    const QString dbconnect = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("dlist"), QStringLiteral("vlist"),
                                                                  QStringLiteral("flist"), QStringLiteral("vopen 39014"),
                                                                  QStringLiteral("dbusage"), QStringLiteral("quit")});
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
        {QStringLiteral("View 39014 (Index list) has no window in this program: not opened"), true},
        {QStringLiteral("Connected to database"), true},
        {QStringLiteral("Shutting down"), true},
    });
}

TEST(CodelistsProgram, TheShippedScriptLoadsTheModuleBeforeTheEdition)
{
    QFile shipped(zq::test::ProgramDir() + QStringLiteral("autoexec.cmd"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QString script = QString::fromUtf8(shipped.readAll());
    const auto codebook = script.indexOf(QStringLiteral("\ndload libzqCodebook.so\n"));
    ASSERT_GE(codebook, 0);
    EXPECT_LT(codebook, script.indexOf(QStringLiteral("\ndload libzqAdmin.so\n")));
}

} // namespace
