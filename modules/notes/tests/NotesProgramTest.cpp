// The whole program, unattended, with the shipped start-up script: the notes
// module is loaded before the edition, which asks it for its views and
// functions; the note manager and the reminders view open from the console.
#include "tests/support/ProgramRun.h"


#include <gtest/gtest.h>

namespace {

using zq::test::RunProgram;
using zq::test::Workspace;

// Each test writes a console script into a workspace over a scratch database, runs the program on
// it and judges the run by its exit code and its log. No window is inspected: a view or an editor
// counts as opened when the log lacks the error texts searched for. Both scripts end with quit, so
// that the run comes to an end by itself.
TEST(NotesProgram, TheProgramLoadsTheModuleAndOpensItsViews)
{
    zq::test::ScratchDatabase db;
    Workspace ws(db);
    const QString script = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("dlist"), QStringLiteral("flist"),
                                                               QStringLiteral("vlist"), QStringLiteral("vopen 37501"),
                                                               QStringLiteral("vopen 37518"), QStringLiteral("quit")});
    const auto r = RunProgram(ws, {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"), ws.Profile().name,
                                   QStringLiteral("-dbconnect"), script});
    // An unfinished run stops the test, as its exit code and log would prove nothing. A wrong exit
    // code does not, so the log is still compared line by line.
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    struct Line { const char* text; bool present; };
    // Tabs and line ends belong to the search texts and tell the lists apart:
    // "\t37518\tReminders\n" fits the vlist row, while the flist row of the same ID has
    // "&Reminders" and goes on after the name. Rows with false are errors that must not appear
    // anywhere in the log.
    const Line lines[] = {
        {"ZQ Note, version 1 (", true},           // dlist
        {"\t37501\t&Note manager\t33\t", true},   // flist: opens its view
        {"\t37518\t&Reminders\t33\t", true},
        {"\t37509\t&Reminder\t40\t", true},       // the submenu
        {"\t37507\t&Complete\t0\t", true},        // a routed command
        {"\t37501\tNote manager\n", true},        // vlist
        {"\t37518\tReminders\n", true},
        {"\t37516\tNotes\n", true},           // the pane in other records' windows
        {"\t37517\tNote\n", true},            // the editors
        {"\t37515\tMail\n", true},
        {"Function with ID 37501 does not exist", false},
        {"Function with ID 37518 does not exist", false},
        {"View with ID 37501 does not exist", false},
        {"View with ID 37518 does not exist", false},
        {"View with ID 37515 does not exist", false},
        {"View with ID 37516 does not exist", false},
        {"View with ID 37517 does not exist", false},
        {"Database table with ID 103 does not exist", false},
        {"Shutting down", true},
    };
    for (const Line& l : lines)
        EXPECT_EQ(r.log.contains(QString::fromUtf8(l.text)), l.present) << l.text;
}

TEST(NotesProgram, NotesOpenInTheirEditors)
{
    zq::test::ScratchDatabase db;
    {
        // The session lives only in this block, so it is closed before the workspace is made and
        // the program starts.
        auto s = db.attach();
        // One note of each kind; the kind goes into OTYPE. For 75101 the registration gets the
        // text REG_ID '1000075101', which is what ropen takes below, while the note gets ID 75201
        // and refers to the registration by the number 75101.
        for (const auto& [id, kind] : {std::pair {75101, 1}, std::pair {75102, 2}}) {
            s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, "
                      "OWNERU, OWNERG, UMASK, \"TYPE\") VALUES (" + std::to_string(id) + ", '10000" + std::to_string(id)
                      + "', 'NOTE', 1021, 1, " + std::to_string(kind) + ", 103, 0, 0, 0, 1, 0)");
            s.execute("INSERT INTO NOTE (ID, REG_ID, SUBJECT, SET0) VALUES (" + std::to_string(id + 100) + ", "
                      + std::to_string(id) + ", 'Program note', 0)");
        }
    }
    Workspace ws(db);
    const QString script = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("ropen 1000075101"),
                                                               QStringLiteral("ropen 1000075102"), QStringLiteral("quit")});
    const auto r = RunProgram(ws, {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"), ws.Profile().name,
                                   QStringLiteral("-dbconnect"), script});
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    // The third text stops after the colon, so it matches whatever follows object 103 in the
    // message.
    for (const char* absent : {"has no window in this program", "Cannot open", "not placed for object (103:",
                               "This record no longer exists"})
        EXPECT_FALSE(r.log.contains(QString::fromUtf8(absent))) << absent << "\n" << r.log.toStdString();
    EXPECT_TRUE(r.log.contains(QStringLiteral("Shutting down")));
}

} // namespace
