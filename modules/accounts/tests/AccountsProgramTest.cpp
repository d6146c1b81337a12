// The whole program, unattended, with the accounts module before the edition:
// its functions and views are registered and placed, and a view or record
// whose window comes later is refused and logged without harm.
#include "tests/support/ProgramRun.h"


#include <gtest/gtest.h>

namespace {

using zq::test::RunProgram;
using zq::test::Workspace;

TEST(AccountsProgram, TheModuleRegistersAndConnectsInTheProgram)
{
    zq::test::ScratchDatabase db;
    {
        auto s = db.attach();
        s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, OWNERU, "
                  "OWNERG, UMASK, \"TYPE\") VALUES (96001, '1000096001', 'ACCOUNT', 1021, 1, 3, 104, 0, 0, 0, 1, 0)");
        s.execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME, NAME_DETAIL) VALUES (96002, 96001, 'Acme', 'Ltd.')");
        // A person, opened in its form as well.
        s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, OWNERU, "
                  "OWNERG, UMASK, \"TYPE\") VALUES (96003, '1000096003', 'ACCOUNT', 1021, 1, 2, 104, 0, 0, 0, 1, 0)");
        s.execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME, PRENAME, SET0) VALUES (96004, 96003, 'Ann Lee', 'Ann', 16)");
    }
    Workspace ws(db);
    const QString autoexec = ws.Script(QStringLiteral("autoexec.cmd"),
                                       {QStringLiteral("dload libzqContacts.so"), QStringLiteral("dload libzqAdmin.so")});
    const QString dbconnect = ws.Script(QStringLiteral("s.cmd"),
                                        {QStringLiteral("dlist"), QStringLiteral("flist"), QStringLiteral("vlist"),
                                         QStringLiteral("vopen 41514"), QStringLiteral("ropen 1000096001"), QStringLiteral("ropen 1000096003"),
                                         QStringLiteral("quit")});
    const auto r = RunProgram(ws, {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"), ws.Profile().name,
                                   QStringLiteral("-dbconnect"), dbconnect, QStringLiteral("-autoexec"), autoexec});
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    const struct {
        const char* text;
        bool present;
    } lines[] = {
        {"ZQ Account, version 1 (", true},               // dlist
        {"\t41514\tAccount manager\t", true},            // flist
        {"\t41510\t&Simple account\t", true},
        {"\t41503\tCompany account\n", true},            // vlist
        {"\t41509\tEmployee\n", false},                  // nobody asks for it
        {"Function with ID 41514 does not exist", false},  // the edition's menu rows are placed
        {"View with ID 41503 does not exist", false},
        {"Database table with ID", false},               // phase 3 found both tables
        {"View 41514 (Account manager) has no window in this program", false},  // the manager opens
        {"AddAccountWithLinks: ", false},
        {"CAccountListView::AddExisting: ", false},
        // ropen: the company's record window opens with its form and "More" page.
        {"View 41503 (Company account) has no window in this program: record", false},
        {"Cannot open. Record does not exist", false},
        {"View 41502 (Person account) has no window in this program: record", false},
        {"no longer exists", false},
        {"CAccountCompanyView", false},
        {"CAccountPersonView", false},
        {"Connected to database", true},
        {"Shutting down", true},
    };
    for (const auto& l : lines)
        EXPECT_EQ(r.log.contains(QString::fromUtf8(l.text)), l.present)
            << (l.present ? "missing: " : "unexpected: ") << l.text << "\n" << r.log.toStdString();
}

} // namespace
