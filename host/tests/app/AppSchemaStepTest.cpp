// The whole program on a database at another schema step than its own
// scripts': one behind tells the user to have it brought up to date, one
// ahead (made by a newer program) is refused, and so is one whose upgrade
// has not finished; none is worked on.
#include "AppTestSupport.h"

#include "platform/fbcreate/SchemaLevel.h"
#include "platform/fbcreate/SchemaSteps.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zq::apptest::RunProgram;
using zq::apptest::Workspace;

TEST(AppSchemaStep, TheProgramKnowsTheLastStepOfItsScripts)
{
    const auto steps = zq::fb::schemaSteps((zq::apptest::ProgramDir() + QStringLiteral("schema")).toStdString());
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(zq::fb::ProgramSchemaLevel, steps.back().number);
}

TEST(AppSchemaStep, ADatabaseAtAnotherStepIsRefusedSayingWhatToDo)
{
    const int program = zq::fb::ProgramSchemaLevel;
    struct Case {
        const char* what;
        std::string change;  // on a new database, at the program's step
        QString told;
    };
    const Case cases[] = {
        {"one step behind", "DELETE FROM SCHEMA_STEP WHERE STEP = " + std::to_string(program),
         QStringLiteral("This database is at schema step %1, but this program needs step %2. Ask the database "
                        "administrator to bring it up to date with \"zqCreateDb --upgrade\"")
             .arg(program - 1)
             .arg(program)},
        // Made before the steps were numbered: it has no table of steps.
        {"without the table of steps", "DROP TABLE SCHEMA_STEP",
         QStringLiteral("This database is at schema step 0, but this program needs step %1. Ask the database "
                        "administrator to bring it up to date with \"zqCreateDb --upgrade\"")
             .arg(program)},
        {"made by a newer program",
         "INSERT INTO SCHEMA_STEP (STEP, SCRIPT, APPLIED) VALUES (" + std::to_string(program + 1)
             + ", 'NNN_newer.sql', CURRENT_TIMESTAMP)",
         QStringLiteral("This database is at schema step %1, made by a newer version of zqDesk; this program knows "
                        "the steps up to %2. Open it with the newer version.")
             .arg(program + 1)
             .arg(program)},
        // An upgrade running, or one that stopped half-way.
        {"with an upgrade not finished",
         "INSERT INTO SCHEMA_STEP (STEP, SCRIPT, APPLIED) VALUES (" + std::to_string(zq::fb::UnfinishedUpgradeStep)
             + ", 'upgrade not finished', CURRENT_TIMESTAMP)",
         QStringLiteral("This database is being brought up to date (\"zqCreateDb --upgrade\"), or an upgrade of it "
                        "stopped before it finished. Start the program again once the upgrade has finished; if it "
                        "stopped, ask the database administrator to run it again.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zq::test::ScratchDatabase db;
        {
            auto s = db.attach();
            s.execute(c.change);
        }
        Workspace ws(db);
        const QString script = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("quit")});
        const auto r = RunProgram(ws, {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"),
                                       ws.Profile().name, QStringLiteral("-dbconnect"), script});
        ASSERT_TRUE(r.finished) << r.output.toStdString();
        EXPECT_EQ(r.exitCode, 3) << r.log.toStdString();  // the connect failed
        EXPECT_TRUE(r.log.contains(c.told)) << r.log.toStdString();
        EXPECT_FALSE(r.log.contains(QStringLiteral("Connected to database"))) << r.log.toStdString();
        EXPECT_FALSE(r.log.contains(QStringLiteral("Initializing modules"))) << r.log.toStdString();
        EXPECT_TRUE(r.log.contains(QStringLiteral("Shutting down")));
    }
}

} // namespace
