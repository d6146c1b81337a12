// The whole program, unattended: the shipped start-up script loads the tasks
// module before the edition, which asks it for its views, functions, options
// and page; a module loaded after them adds and completes a task through the
// exports.
#include "tests/support/ProgramRun.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using zq::test::ProgramArgs;
using zq::test::RunProgram;
using zq::test::Workspace;

// Each text is looked up on its own as a case-sensitive substring, so the order of the list
// doesn't matter and a text may be just part of a log line. EXPECT keeps the loop going after a
// miss, so one run reports every missing text. The failure is reported at this helper's line,
// which is why the message names the text.
void Expect(const QString& log, const QStringList& lines)
{
    for (const QString& line : lines)
        EXPECT_TRUE(log.contains(line)) << "missing: " << line.toStdString();
}

TEST(TaskProgram, TheShippedProgramRegistersTheTasksModule)
{
    zq::test::ScratchDatabase db;
    Workspace ws(db);
    // The list commands print what was registered, and quit comes last so the unattended run can
    // end by itself.
    const QString dbconnect = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("dlist"), QStringLiteral("flist"),
                                                                  QStringLiteral("vlist"), QStringLiteral("olist"),
                                                                  QStringLiteral("pplist"), QStringLiteral("quit")});
    const auto r = RunProgram(ws, ProgramArgs(ws, dbconnect));
    // ASSERT leaves the test here, because the exit code and log of a run that didn't finish prove
    // nothing. The checks after it use EXPECT, so they can all report.
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    Expect(r.log, {
        QStringLiteral("ZQ Task, version 1 ("),       // dlist
        QStringLiteral("\t37027\t&Task manager\t33\t"),  // flist: view function, asked about
        QStringLiteral("&Move 'Due date' here"),
        QStringLiteral("Recurrent task"),             // vlist
        QStringLiteral("Task manager"),
        QStringLiteral("D taskpriocolornormal = "),   // olist
        QStringLiteral("\t37031\tTasks"),             // pplist
        QStringLiteral("Connected to database"),
    });
    // Finding 37027 in the function list doesn't rule out a complaint about the same ID elsewhere
    // in the log, so its absence is checked separately.
    EXPECT_FALSE(r.log.contains(QStringLiteral("Function with ID 37027 does not exist")));
    EXPECT_FALSE(r.log.contains(QStringLiteral("View with ID 37018 does not exist")));
}

TEST(TaskProgram, AnotherModuleAddsAndCompletesATask)
{
    zq::test::ScratchDatabase db;
    Workspace ws(db);
    // This test passes its own start-up script as the third argument of ProgramArgs, since the
    // calling module has to be loaded after the other two.
    const QString autoexec = ws.Script(QStringLiteral("autoexec.cmd"),
                                       {QStringLiteral("dload libzqTodo.so"), QStringLiteral("dload libzqAdmin.so"),
                                        QStringLiteral("dload libzqTaskCaller.so")});
    const QString dbconnect = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("taskcaller.run"), QStringLiteral("quit")});
    const auto r = RunProgram(ws, ProgramArgs(ws, dbconnect, autoexec));
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    // The leading comma and space pin the count: "11 override(s)" would contain "1 override(s)",
    // but not ", 1 override(s)".
    Expect(r.log, {QStringLiteral("Task_Add: 1"), QStringLiteral("due 2024-03-02 10:00:00"),
                   QStringLiteral(", 1 override(s), 1 completed")});
}

// The three kinds open in their forms, and the task manager in its window.
TEST(TaskProgram, TaskRecordsOpenInTheirFormsAndTheManagerOpens)
{
    zq::test::ScratchDatabase db;
    {
        // The session lives only in this inner block, so it is gone before the program is started
        // on the same database.
        auto s = db.attach();
        // A simple task, a task and a recurrent task (kinds 1, 2, 3).
        for (int kind = 1; kind <= 3; ++kind) {
            // For kind 3, reg is "96003": the registration gets ID 96003 and REG_ID 1000096003,
            // and the task gets ID 96103. The ropen commands below use the long number, while
            // TASK.REG_ID holds the short one.
            const std::string reg = std::to_string(96000 + kind);
            // The kind is stored in OTYPE. TABLE is quoted because it is a reserved word in SQL.
            s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, "
                      "OWNERU, OWNERG, UMASK, \"TYPE\") VALUES (" + reg + ", '10000" + reg + "', 'TASK', 1021, 1, "
                      + std::to_string(kind) + ", 35, 0, 0, 0, 1, 0)");
            // Only kind 3 gets REC_TYPE 1. The other two get 0, although their remaining REC_
            // columns are filled in the same way.
            s.execute("INSERT INTO TASK (ID, REG_ID, SUBJECT, \"DATE\", DURATION, REMIND, \"TYPE\", PRIORITY, SET0, "
                      "REC_TYPE, REC_EVERY, REC_START, REC_END) VALUES (" + std::to_string(96100 + kind) + ", " + reg
                      + ", 'Program task', '2026-03-10 09:00:00', 30, 15, 0, 1, 0, " + (kind == 3 ? "1" : "0")
                      + ", 1, '2026-03-10 09:00:00', '2026-04-10 00:00:00')");
        }
    }
    Workspace ws(db);
    const QString autoexec = ws.Script(QStringLiteral("autoexec.cmd"),
                                       {QStringLiteral("dload libzqTodo.so"), QStringLiteral("dload libzqAdmin.so")});
    const QString dbconnect = ws.Script(QStringLiteral("s.cmd"),
                                        {QStringLiteral("ropen 1000096001"), QStringLiteral("ropen 1000096002"),
                                         QStringLiteral("ropen 1000096003"), QStringLiteral("vopen 37027"),
                                         QStringLiteral("quit")});
    const auto r = RunProgram(ws, ProgramArgs(ws, dbconnect, autoexec));
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    for (const char* absent : {"has no window in this program", "Cannot open", "RID error",
                               "This record no longer exists", "View with ID 37027 does not exist", "Not connected"})
        EXPECT_FALSE(r.log.contains(QString::fromUtf8(absent))) << absent << "\n" << r.log.toStdString();
    // The absence checks above would also pass on an empty log, so this one shows that the program
    // really got as far as the database.
    EXPECT_TRUE(r.log.contains(QStringLiteral("Connected to database")));
}

// A recurrent task's window opens with its lower area (as the user left it):
// the Subtasks page reads the task's overrides and lists its occurrences.
TEST(TaskProgram, ARecurrentTaskOpensWithItsSubtasksPage)
{
    zq::test::ScratchDatabase db;
    {
        auto s = db.attach();
        s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, "
                  "OWNERU, OWNERG, UMASK, \"TYPE\") VALUES (96003, '1000096003', 'TASK', 1021, 1, 3, 35, 0, 0, 0, 1, 0)");
        s.execute("INSERT INTO TASK (ID, REG_ID, SUBJECT, \"DATE\", DURATION, REMIND, \"TYPE\", PRIORITY, SET0, "
                  "REC_TYPE, REC_EVERY, REC_START, REC_END) VALUES (96103, 96003, 'Program rule', '2026-03-10 09:00:00', "
                  "30, 15, 0, 1, 0, 1, 1, '2026-03-10 09:00:00', '2026-04-10 00:00:00')");
    }
    Workspace ws(db);
    // Opening a QFile for writing doesn't create missing directories, so the path is made first.
    // mkpath also succeeds if it already exists.
    ASSERT_TRUE(QDir().mkpath(ws.Profile().configDir));
    QFile gui(ws.Profile().configDir + QStringLiteral("/gui.ini"));
    ASSERT_TRUE(gui.open(QIODevice::WriteOnly));
    // The section name matches the OID 35 and OTYPE 3 of the registration inserted above; with
    // another pair the settings wouldn't belong to this record's kind.
    gui.write("[35:3]\nRECORD_FLAGS=2\nRECORD_TOPHEIGHT=250\n");
    // Closing flushes the buffered text, so the settings are on disk before the program starts.
    gui.close();
    const QString autoexec = ws.Script(QStringLiteral("autoexec.cmd"),
                                       {QStringLiteral("dload libzqTodo.so"), QStringLiteral("dload libzqAdmin.so")});
    // dblog comes before ropen because the check below looks for query text in the log.
    const QString dbconnect = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("dblog 0 1"), QStringLiteral("ropen 1000096003"),
                                                                  QStringLiteral("quit")});
    const auto r = RunProgram(ws, ProgramArgs(ws, dbconnect, autoexec));
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    // No override rows are inserted, so this shows that the overrides were queried, not that any
    // were found.
    EXPECT_TRUE(r.log.contains(QStringLiteral("TASK_RECURRENCE rel WHERE"))) << r.log.toStdString();
    for (const char* absent : {"has no window in this program", "CRecChildView::Search", "Not connected"})
        EXPECT_FALSE(r.log.contains(QString::fromUtf8(absent))) << absent;
}

} // namespace
