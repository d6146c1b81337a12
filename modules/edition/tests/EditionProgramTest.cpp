// The whole program, unattended, with the edition module: alone with the
// shipped start-up script, beside a fixture feature module, and after module
// libraries that are missing, have no entry or throw. The console lists
// (dlist, flist, vlist, dbusage) show what each brings.
#include "tests/support/ProgramRun.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using zq::test::RunProgram;
using zq::test::Workspace;

QStringList Args(const Workspace& ws, const QString& dbconnect, const QString& autoexec = QString())
{
    QStringList args {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"), ws.Profile().name,
                      QStringLiteral("-dbconnect"), dbconnect};
    if (!autoexec.isEmpty())
        args << QStringLiteral("-autoexec") << autoexec;
    return args;
}

QStringList Lists()
{
    return {QStringLiteral("dlist"), QStringLiteral("flist"), QStringLiteral("vlist"), QStringLiteral("dbusage")};
}

struct Expectation {
    QString text;
    bool present;
};

void Expect(const QString& log, const std::vector<Expectation>& lines)
{
    for (const Expectation& e : lines)
        EXPECT_EQ(log.contains(e.text), e.present) << (e.present ? "missing: " : "unexpected: ") << e.text.toStdString();
}

TEST(EditionProgram, TheShippedScriptStartsTheEditionAlone)
{
    QFile shipped(zq::test::ProgramDir() + QStringLiteral("autoexec.cmd"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QString script = QString::fromUtf8(shipped.readAll());
    EXPECT_TRUE(script.contains(QStringLiteral("\ndload libzqAdmin.so\n")));
    EXPECT_FALSE(script.contains(QStringLiteral("libzqStartCache.so")));

    zq::test::ScratchDatabase db;
    Workspace ws(db);
    const auto r = RunProgram(ws, Args(ws, ws.Script(QStringLiteral("s.cmd"), Lists() << QStringLiteral("quit"))));
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    Expect(r.log, {
        {QStringLiteral("ZQ Manager, version 1 ("), true},                  // dlist
        {QStringLiteral("Function with ID 41514 does not exist"), false},   // the accounts module is shipped
        {QStringLiteral("\t39501\t&Administration\t40\t"), true},           // flist: the edition's submenus
        {QStringLiteral("\t33084\t&Modules\t"), true},                      // and the host's functions
        {QStringLiteral("\t41514\tAccount manager\t"), true},              // its menu row is placed
        {QStringLiteral("(ACCOUNT, cache type 3)"), true},                  // dbusage: the start cache
        {QStringLiteral("(GEOGRAPHIC_CLASSIFICATION, cache type 1)"), true},
        {QStringLiteral("Connected to database"), true},
        {QStringLiteral("Shutting down"), true},
    });
}

TEST(EditionProgram, AFeatureModuleBringsItsViewsAndFunctions)
{
    zq::test::ScratchDatabase db;
    Workspace ws(db);
    const QString autoexec = ws.Script(QStringLiteral("autoexec.cmd"),
                                       {QStringLiteral("dload libzqFixtureAccounts.so"), QStringLiteral("dload libzqAdmin.so"),
                                        QStringLiteral("dload libzqFixtureCaller.so")});
    const QString dbconnect = ws.Script(QStringLiteral("s.cmd"), Lists() << QStringLiteral("fixture.count") << QStringLiteral("quit"));
    const auto r = RunProgram(ws, Args(ws, dbconnect, autoexec));
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    Expect(r.log, {
        {QStringLiteral("Fixture accounts ("), true},                         // dlist
        {QStringLiteral("ZQ Manager, version 1 ("), true},
        {QStringLiteral("\t41514\tAccount manager\t33\t"), true},             // flist: its view function
        {QStringLiteral("\t41514\tAccount manager\n"), true},                 // vlist: its views
        {QStringLiteral("\t41502\tPerson account\n"), true},
        {QStringLiteral("Function with ID 41514 does not exist"), false},     // its menu row is placed
        {QStringLiteral("Function with ID 43000 does not exist"), true},      // the diary's is not
        {QStringLiteral("ACCOUNT table object found (CDAOTabAccount)"), true},
        {QStringLiteral("(ACCOUNT, cache type 3)"), true},
        {QStringLiteral("1 accounts"), true},  // the first administrator's own, through the export
    });
}

TEST(EditionProgram, BrokenModulesAreLoggedAndTheProgramRuns)
{
    zq::test::ScratchDatabase db;
    Workspace ws(db);
    const QString autoexec = ws.Script(QStringLiteral("autoexec.cmd"),
                                       {QStringLiteral("dload libzqNoSuchModule.so"), QStringLiteral("dload libzqFixtureNoInit.so"),
                                        QStringLiteral("dload libzqFixtureThrow1.so"), QStringLiteral("dload libzqAdmin.so")});
    const auto r = RunProgram(ws, Args(ws, ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("dlist"), QStringLiteral("quit")}),
                                       autoexec));
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    Expect(r.log, {
        {QStringLiteral("libzqNoSuchModule.so' failed"), true},
        {QStringLiteral("Entry function 'Init' not found in module"), true},
        {QStringLiteral("failed in its initialization"), true},
        {QStringLiteral("ZQ Manager, version 1 ("), true},
        {QStringLiteral("Connected to database"), true},
    });
}

} // namespace
