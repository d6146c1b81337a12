// The whole program, unattended, with the shipped start-up script: zqDocs is
// loaded before the edition module, which asks it for its views and
// commands; the console lists show them.
#include "tests/support/ProgramRun.h"


#include <string>
#include <tuple>

#include <gtest/gtest.h>

// Runs the whole program on a scratch database with a console script that ends in quit, and judges
// the run by its exit code and log. Rows a test needs are inserted before the program starts, and
// the script then lists the registered views and commands, opens records by their number or opens
// a view by its ID. The windows cannot be reached from here, so a failed opening shows only as an
// error text in the log. Tests that look for the absence of such texts also require a line proving
// that the program got to its end.
TEST(FilesProgram, TheShippedProgramRegistersTheFilesModule)
{
    zq::test::ScratchDatabase db;
    zq::test::Workspace ws(db);
    const QString dbconnect = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("dlist"), QStringLiteral("vlist"),
                                                                  QStringLiteral("flist"), QStringLiteral("quit")});
    const auto r = zq::test::RunProgram(ws, {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"),
                                             ws.Profile().name, QStringLiteral("-dbconnect"), dbconnect});
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    for (const char* line : {"ZQ File, version 3 (", "38006\tFile manager", "38000\tFile manager", "38001\tFile",
                             "38002\tFiles", "\t38006\t&File manager\t33\t", "\t38003\t&File\t0\t",
                             "\t38004\t&Directory\t0\t", "\t38005\t&View file\t0\t", "Connected to database"})
        EXPECT_TRUE(r.log.contains(QString::fromUtf8(line))) << "missing: " << line;
    EXPECT_FALSE(r.log.contains(QStringLiteral("already exists")));
}

// A document's and a folder's record windows open in the whole program: the
// file form in the upper area, the folder's content pane below.
TEST(FilesProgram, DocumentsAndFoldersOpenInTheirRecordWindows)
{
    zq::test::ScratchDatabase db;
    {
        // The session lives only in this block and is closed before the program attaches to the
        // same database.
        auto s = db.attach();
        // The second value goes into OTYPE and tells a document (1) from a folder (2).
        for (const auto& [id, kind, name] : {std::tuple {77101, 1, "program.txt"}, std::tuple {77102, 2, "Program folder"}}) {
            // REG_ID is the text '10000' followed by the ID: 77101 becomes '1000077101', the
            // number the script passes to ropen.
            s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, "
                      "OWNERU, OWNERG, UMASK, \"TYPE\") VALUES (" + std::to_string(id) + ", '10000" + std::to_string(id)
                      + "', 'JFILE3', 1021, 1, " + std::to_string(kind) + ", 101, 0, 0, 0, 1, 0)");
            // The file row has an ID of its own and points to its registration through REG_ID:
            // registration 77101 gets file row 77201, and 77102 gets 77202.
            s.execute("INSERT INTO JFILE3 (ID, REG_ID, NAME, COMPRESSED, \"SIZE\", DBSIZE) VALUES ("
                      + std::to_string(id + 100) + ", " + std::to_string(id) + ", '" + name + "', 0, 0, 0)");
        }
        // The folder 77102 is REG_ID and the document 77101 LINK_REG_ID, so the folder's content
        // pane has a row to load when it opens.
        s.execute("INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (77301, 77102, 77101, 10105)");
    }
    zq::test::Workspace ws(db);
    const QString script = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("ropen 1000077101"),
                                                               QStringLiteral("ropen 1000077102"), QStringLiteral("quit")});
    const auto r = zq::test::RunProgram(ws, {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"),
                                             ws.Profile().name, QStringLiteral("-dbconnect"), script});
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    // Each text would mean that a window or pane could not be opened or filled. The entry with
    // "(101:" ends there so that it matches every object type of table 101, document and folder
    // alike.
    for (const char* absent : {"has no window in this program", "Cannot open", "not placed for object (101:",
                               "This record no longer exists", "CFileChildView::Search", "RID error"})
        EXPECT_FALSE(r.log.contains(QString::fromUtf8(absent))) << absent << "\n" << r.log.toStdString();
    // The checks above would also pass on an empty log; this line shows that the run went through
    // to the shutdown.
    EXPECT_TRUE(r.log.contains(QStringLiteral("Shutting down")));
}

// The file manager opens from the console in the whole program, with a
// folder and its document in the database.
TEST(FilesProgram, TheFileManagerOpens)
{
    zq::test::ScratchDatabase db;
    {
        auto s = db.attach();
        // Here the folder comes first: 95101 is the folder and 95103 the document.
        for (const auto& [id, kind, name] : {std::tuple {95101, 2, "Projects"}, std::tuple {95103, 1, "plan.txt"}}) {
            s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, "
                      "OWNERU, OWNERG, UMASK, \"TYPE\") VALUES (" + std::to_string(id) + ", '10000" + std::to_string(id)
                      + "', 'JFILE3', 1021, 1, " + std::to_string(kind) + ", 101, 0, 0, 0, 1, 0)");
            // The IDs interleave without a clash: registrations 95101 and 95103, file rows 95102
            // and 95104, and the link 95105.
            s.execute("INSERT INTO JFILE3 (ID, REG_ID, NAME, COMPRESSED, \"SIZE\", DBSIZE) VALUES ("
                      + std::to_string(id + 1) + ", " + std::to_string(id) + ", '" + name + "', 0, 0, 0)");
        }
        s.execute("INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (95105, 95101, 95103, 10105)");
    }
    zq::test::Workspace ws(db);
    // vopen takes the view's ID, not its name, which two views share.
    const QString dbconnect = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("vopen 38006"), QStringLiteral("quit")});
    const auto r = zq::test::RunProgram(ws, {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"),
                                             ws.Profile().name, QStringLiteral("-dbconnect"), dbconnect});
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    // The two class prefixes catch any message the list and the tree log under their own names,
    // whatever its wording.
    for (const char* absent : {"View with ID 38006 does not exist", "View 38006 (File manager) has no window",
                               "View with ID 38000 does not exist", "CTabFile3View::", "CTabDir4View::"})
        EXPECT_FALSE(r.log.contains(QString::fromUtf8(absent))) << "unexpected: " << absent << "\n" << r.log.toStdString();
    // Without a connection the manager would have had no rows to load, and the absent errors would
    // prove nothing.
    EXPECT_TRUE(r.log.contains(QStringLiteral("Connected to database")));
    EXPECT_TRUE(r.log.contains(QStringLiteral("Shutting down")));
}
