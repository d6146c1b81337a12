// The whole program, unattended, with the opportunities module before the
// edition: its functions and views are registered and placed, its views open
// from the console, and an opportunity opens in its record window.
#include "tests/support/ProgramRun.h"


#include <gtest/gtest.h>

namespace {

using zq::test::RunProgram;
using zq::test::Workspace;

// Judged from outside only: the seeded rows and two command scripts go in, and the exit code and
// the log come out. Nothing here touches a widget.
TEST(DealsProgram, ViewsAndARecordOpenInTheProgram)
{
    zq::test::ScratchDatabase db;
    {
        // The session lives only in this block, so it is closed before the program opens the same
        // database.
        auto s = db.attach();
        // One registration has two keys: the row in OPPORTUNITY refers to ID 95001, while "ropen"
        // below names the text REG_ID '1000095001'. OID 37 and OTYPE 1 come back in the log as
        // "(37:1)".
        s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, OWNERU, "
                  "OWNERG, UMASK, \"TYPE\") VALUES (95001, '1000095001', 'OPPORTUNITY', 1021, 1, 1, 37, 0, 0, 0, 1, 0)");
        s.execute("INSERT INTO OPPORTUNITY (ID, REG_ID, SUBJECT, SET0) VALUES (95002, 95001, 'Program opportunity', 0)");
    }
    Workspace ws(db);
    const QString autoexec = ws.Script(QStringLiteral("autoexec.cmd"),
                                       {QStringLiteral("dload libzqDeals.so"), QStringLiteral("dload libzqAdmin.so")});
    // The closing "quit" lets the unattended run end by itself; the check of r.finished depends on
    // it.
    const QString dbconnect = ws.Script(QStringLiteral("s.cmd"),
                                        {QStringLiteral("dlist"), QStringLiteral("flist"), QStringLiteral("vlist"),
                                         QStringLiteral("vopen 42500"), QStringLiteral("vopen 42504"),
                                         QStringLiteral("ropen 1000095001"), QStringLiteral("quit")});
    const auto r = RunProgram(ws, {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"), ws.Profile().name,
                                   QStringLiteral("-dbconnect"), dbconnect, QStringLiteral("-autoexec"), autoexec});
    // Stops the test here, since the exit code and the log of a run that did not finish would say
    // little.
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    // Each text is looked up in the whole log, so the order of the lines is not checked. The tabs
    // around an ID make it match as a whole field, and the "\n" after "Note" keeps a longer name
    // from matching.
    const struct {
        const char* text;
        bool present;
    } lines[] = {
        {"ZQ Business, version 1 (", true},                // dlist
        {"\t42500\t&Opportunity manager\t", true},         // flist
        {"\t42504\t&Product cls.\t", true},
        {"\t42503\t&Opportunity\t", true},
        {"\t42502\tNote\n", true},                         // vlist
        {"\t42501\tOpportunities\n", true},
        {"Function with ID 42500 does not exist", false},  // the edition's menu rows are placed
        {"View with ID 42502 does not exist", false},
        {"Cannot open", false},
        {"does not exist: not placed for object (37:1)", true},  // the notes' and files' panes are not there
        {"Connected to database", true},
        {"Shutting down", true},
    };
    // EXPECT lets one run report every wrong line. "Cannot open" has present = false, so finding
    // it compares true with false and prints "unexpected: ".
    for (const auto& l : lines)
        EXPECT_EQ(r.log.contains(QString::fromUtf8(l.text)), l.present)
            << (l.present ? "missing: " : "unexpected: ") << l.text << "\n" << r.log.toStdString();
}

// An opportunity with a client and a product opens in its record form, and
// the client's window shows the opportunities pane, with the accounts module.
TEST(DealsProgram, OpportunityFormAndAccountPaneOpenInTheProgram)
{
    zq::test::ScratchDatabase db;
    {
        auto s = db.attach();
        // Each row is inserted after the rows it refers to. CLIENT holds the account's own ID
        // 95012, not its registration 95011, and the product row carries the opportunity's
        // registration 95021 because it has none of its own.
        s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, OWNERU, "
                  "OWNERG, UMASK, \"TYPE\") VALUES (95011, '1000095011', 'ACCOUNT', 1021, 1, 2, 104, 0, 0, 0, 1, 0)");
        s.execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (95012, 95011, 'Program Client')");
        s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, OWNERU, "
                  "OWNERG, UMASK, \"TYPE\") VALUES (95021, '1000095021', 'OPPORTUNITY', 1021, 1, 1, 37, 0, 0, 0, 1, 0)");
        s.execute("INSERT INTO OPPORTUNITY (ID, REG_ID, SUBJECT, CLIENT, STATUS) VALUES (95022, 95021, 'Program deal', "
                  "95012, 2)");
        s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, OWNERU, "
                  "OWNERG, UMASK, \"TYPE\") VALUES (95031, '1000095031', 'PRODUCT_CLS', 1021, 1, 1, 45, 0, 0, 0, 0, 0)");
        s.execute("INSERT INTO PRODUCT_CLS (ID, REG_ID, NAME) VALUES (95032, 95031, 'Chairs')");
        s.execute("INSERT INTO OPPORTUNITY_PRODUCT (ID, REG_ID, OPPORTUNITY, PRODUCT) VALUES (95041, 95021, 95022, 95032)");
    }
    Workspace ws(db);
    const QString autoexec = ws.Script(QStringLiteral("autoexec.cmd"),
                                       {QStringLiteral("dload libzqContacts.so"), QStringLiteral("dload libzqDeals.so"),
                                        QStringLiteral("dload libzqAdmin.so")});
    const QString dbconnect = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("ropen 1000095021"),
                                                                   QStringLiteral("ropen 1000095011"), QStringLiteral("quit")});
    const auto r = RunProgram(ws, {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"), ws.Profile().name,
                                   QStringLiteral("-dbconnect"), dbconnect, QStringLiteral("-autoexec"), autoexec});
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    // The form logs a failed save under its class name ("COpportunityStdView::Save: "), so the
    // class names count as signs of trouble wherever they appear in the log.
    for (const char* absent : {"Cannot open", "This record no longer exists", "COpportunityStdView", "COpportunityChildView",
                               "View with ID 42501 does not exist"})
        EXPECT_FALSE(r.log.contains(QString::fromUtf8(absent))) << absent << "\n" << r.log.toStdString();
    // The checks above would also pass on an empty log; this one shows that it was written up to
    // the shutdown.
    EXPECT_TRUE(r.log.contains(QStringLiteral("Shutting down"))) << r.log.toStdString();
}

} // namespace
