// zqCreateDb's calls on a server that stops answering end within their
// bound: on a server of the test's own stopped (SIGSTOP) at a moment, an
// attach and the services manager's attach end in the client library's
// connect timeout, said as no answer; a query and a commit on an open
// session are cancelled and, their cancel unanswered too, end the process
// in one line; a call of the services manager, which cannot be cancelled,
// ends it at once; resumed, the server answers again. A statement waiting
// for a lock another connection holds is cancelled at its bound, said as no
// answer, and the session goes on. The real upgrade whose server stops once
// it has attached ends in the one line, and once the server goes on the
// next run finishes it. The calls run in a child test program, which
// watches them as zqCreateDb does.
#include "tests/process/ChildRun.h"
#include "tests/schema/StartedCommand.h"
#include "tests/support/OwnFirebirdServer.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/TableReservation.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"

#include "platform/fbcreate/CallBounds.h"
#include "platform/fbcreate/CallWatchdog.h"
#include "platform/fbcreate/FbDatabaseCreator.h"
#include "platform/fbcreate/FbParamBlock.h"
#include "platform/fbcreate/FbTransaction.h"
#include "platform/fbcreate/Interruption.h"
#include "platform/fbcreate/ServiceSession.h"
#include "platform/fbcreate/ShutMode.h"

#include <gtest/gtest.h>

#include <ibase.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <string>

using zq::fb::FbSession;
using zq::fb::Target;
using zq::test::OwnFirebirdServer;
using Clock = std::chrono::steady_clock;

namespace {

// What a loaded machine of two cores may add to a bound before the end is
// seen.
constexpr std::chrono::seconds Margin{30};

const char* const Query = "SELECT COUNT(*) FROM RDB$RELATIONS";

// The words the command keeps for its end at once; the child sets them as
// the command does.
const char* const EndWords = "the test's own words of what is left";

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A call of the child: made ready on the running server, then run once the
// server has stopped; what it returns is printed.
using Call = std::function<std::string()>;

// The child's calls by name, each made ready on `target`.
Call Ready(const std::string& name, const Target& target)
{
    if (name == "attach")
        return [target] { return FbSession::attach(target).queryValue("SELECT 1 FROM RDB$DATABASE"); };
    if (name == "service attach")
        return [target] { return std::string(zq::fb::shutModeWords(zq::fb::readShutMode(target))); };
    if (name == "query") {
        auto session = std::make_shared<FbSession>(FbSession::attach(target));
        return [session] { return session->queryValue(Query); };
    }
    if (name == "commit") {
        // The transaction's own guard, its statement already done.
        struct Open {
            ISC_STATUS_ARRAY status{};
            isc_db_handle db = 0;
            std::unique_ptr<zq::fb::FbTransaction> transaction;
        };
        auto open = std::make_shared<Open>();
        std::vector<char> dpb{static_cast<char>(isc_dpb_version1)};
        zq::fb::addParam(dpb, isc_dpb_user_name, target.user);
        zq::fb::addParam(dpb, isc_dpb_password, target.password);
        isc_attach_database(open->status, 0, target.database.c_str(), &open->db, static_cast<short>(dpb.size()),
                            dpb.data());
        open->transaction = std::make_unique<zq::fb::FbTransaction>(open->status, &open->db);
        isc_dsql_execute_immediate(open->status, &open->db, open->transaction->handle(), 0,
                                   "INSERT INTO COUNTED (N) VALUES (1)", 3, nullptr);
        return [open] { return open->transaction->commit(open->status) ? "committed" : "refused"; };
    }
    if (name == "header read") {
        auto service = std::make_shared<zq::fb::ServiceSession>(target);
        return [service] {
            std::vector<char> action{static_cast<char>(isc_action_svc_db_stats)};
            zq::fb::addDatabaseName(action, service->path());
            zq::fb::addServiceNumber(action, isc_spb_options, isc_spb_sts_hdr_pages);
            return service->run(action);
        };
    }
    if (name == "lock wait") {
        // A colleague's transaction holds the row the statement changes.
        auto colleague = std::make_shared<zq::test::TableReservation>(target, "SET TRANSACTION READ COMMITTED WAIT");
        colleague->Execute("UPDATE COUNTED SET N = N + 1");
        auto session = std::make_shared<FbSession>(FbSession::attach(target));
        return [colleague, session] {
            try {
                session->execute("UPDATE COUNTED SET N = N + 2");
                return std::string("answered");
            } catch (const zq::fb::NoAnswer& e) {
                return "NoAnswer: " + std::string(e.what()) + "\nthen: " + session->queryValue("SELECT N FROM COUNTED");
            }
        };
    }
    return [name] { return "no call " + name; };
}

// The child started on `server`'s database `db` to make call `name`.
std::unique_ptr<QProcess> StartChild(const OwnFirebirdServer& server, const std::string& db, const std::string& name)
{
    QProcessEnvironment environment;
    environment.insert("ZQ_NOANSWER_DATABASE", QString::fromStdString(server.database(db)));
    environment.insert("ZQ_NOANSWER_PASSWORD", QString::fromStdString(server.sysdba(db).password));
    environment.insert("ZQ_NOANSWER_CALL", QString::fromStdString(name));
    return zq::test::StartChildTestProgram("NoAnswerChild.DISABLED_Call", environment);
}

// Its output, once it has ended within `limit`; false where it did not.
bool EndedWithin(QProcess& child, std::chrono::seconds limit, QString& output)
{
    const bool ended = child.waitForFinished(static_cast<int>(std::chrono::milliseconds(limit).count()));
    output += QString::fromLocal8Bit(child.readAll());
    return ended;
}

// A database of the own server with a table of one row.
void MakeDatabase(OwnFirebirdServer& server, const std::string& db)
{
    auto session = FbSession::create(server.sysdba(db));
    session.execute("CREATE TABLE COUNTED (N INTEGER)");
    session.execute("INSERT INTO COUNTED (N) VALUES (0)");
}

struct StoppedCase {
    const char* call;
    std::chrono::seconds bound;  // within which, and the margin, the call ends
    // What the child says of its end, from the server's database name and
    // the path of its file.
    std::function<std::string(const std::string& database, const std::string& path)> said;
};

const StoppedCase StoppedCases[] = {
    {"attach", zq::fb::ConnectBound,
     [](const std::string& database, const std::string&) {
         return "NoAnswer: the server did not answer attach " + database + " within 15 s\n";
     }},
    {"service attach", zq::fb::ConnectBound,
     [](const std::string& database, const std::string&) {
         return "NoAnswer: the server did not answer attach to the services manager of " + database + " within 15 s\n";
     }},
    // A query's first call that waits for the server is its transaction's
    // start.
    {"query", zq::fb::OrdinaryCallBound + zq::fb::CancelAnswerBound,
     [](const std::string&, const std::string&) {
         return "zqCreateDb: ended: the server answered neither the start of a transaction nor its cancel within 70 s; "
                + std::string(EndWords) + "\n";
     }},
    {"commit", zq::fb::OrdinaryCallBound + zq::fb::CancelAnswerBound,
     [](const std::string&, const std::string&) {
         return "zqCreateDb: ended: the server answered neither commit nor its cancel within 70 s; "
                + std::string(EndWords) + "\n";
     }},
    {"header read", zq::fb::OrdinaryCallBound,
     [](const std::string&, const std::string& path) {
         return "zqCreateDb: ended: the server did not answer the services manager's header read of " + path
                + " within 60 s, a call that cannot be cancelled; " + EndWords + "\n";
     }},
};

void PrintTo(const StoppedCase& c, std::ostream* out) { *out << c.call; }

class CallOnAStoppedServer : public ::testing::TestWithParam<StoppedCase> {};

std::string CaseName(const ::testing::TestParamInfo<StoppedCase>& info)
{
    std::string name;
    for (const char* c = info.param.call; *c; ++c)
        if (*c != ' ')
            name.push_back(c == info.param.call || c[-1] == ' ' ? static_cast<char>(std::toupper(*c)) : *c);
    return name;
}

} // namespace

// The child: watches its calls as zqCreateDb does, makes its call ready,
// says so, and once told (the server stopped meanwhile) makes it.
TEST(NoAnswerChild, DISABLED_Call)
{
    zq::fb::watchCalls();
    zq::fb::setEndedAtOnce([] { return std::string(EndWords); });
    const Target target{Env("ZQ_NOANSWER_DATABASE"), "SYSDBA", Env("ZQ_NOANSWER_PASSWORD")};
    const Call call = Ready(Env("ZQ_NOANSWER_CALL"), target);
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    try {
        std::cout << call() << std::endl;
    } catch (const zq::fb::NoAnswer& e) {
        std::cout << "NoAnswer: " << e.what() << std::endl;
    } catch (const std::exception& e) {
        std::cout << "error: " << e.what() << std::endl;
    }
}

TEST_P(CallOnAStoppedServer, EndsWithinItsBoundSayingWhatWentUnanswered)
{
    const StoppedCase& c = GetParam();
    OwnFirebirdServer server;
    MakeDatabase(server, "office.fdb");
    auto child = StartChild(server, "office.fdb", c.call);
    QString output;
    ASSERT_TRUE(zq::test::ReadUntil(*child, output, "ready\n", 120000)) << output.toStdString();
    server.stop();
    const auto began = Clock::now();
    child->write("go\n");
    ASSERT_TRUE(EndedWithin(*child, c.bound + Margin, output)) << output.toStdString();
    EXPECT_LE(Clock::now() - began, c.bound + Margin);
    const std::string said = c.said(server.database("office.fdb"), (server.folder() / "databases/office.fdb").string());
    EXPECT_NE(output.toStdString().find("ready\n" + said), std::string::npos) << output.toStdString();
    // Ended by the watchdog, or after its NoAnswer as a test that passed.
    EXPECT_EQ(child->exitCode(), said.rfind("zqCreateDb: ended: ", 0) == 0 ? 1 : 0) << output.toStdString();
    server.resume();
    EXPECT_EQ(FbSession::attach(server.sysdba("office.fdb")).queryValue("SELECT MIN(N) FROM COUNTED"), "0");
    EXPECT_FALSE(server.crashed());
}

INSTANTIATE_TEST_SUITE_P(StoppedServer, CallOnAStoppedServer, ::testing::ValuesIn(StoppedCases), CaseName);

TEST(NoAnswer, AStatementWaitingForALockIsCancelledAtItsBoundAndTheSessionGoesOn)
{
    OwnFirebirdServer server;
    MakeDatabase(server, "office.fdb");
    auto child = StartChild(server, "office.fdb", "lock wait");
    QString output;
    ASSERT_TRUE(zq::test::ReadUntil(*child, output, "ready\n", 120000)) << output.toStdString();
    const auto began = Clock::now();
    child->write("go\n");
    ASSERT_TRUE(EndedWithin(*child, zq::fb::OrdinaryCallBound + Margin, output)) << output.toStdString();
    EXPECT_LE(Clock::now() - began, zq::fb::OrdinaryCallBound + Margin);
    EXPECT_NE(output.toStdString().find("NoAnswer: the server did not answer the statement \"UPDATE COUNTED SET N = N "
                                        "+ 2\" within 60 s\nthen: 0\n"),
              std::string::npos)
        << output.toStdString();
    EXPECT_EQ(child->exitCode(), 0) << output.toStdString();
}

// The upgrade of the older build's database on the own server, stopped
// once the run has an attachment there: the run ends within the bound of a
// call and its cancel, in one line that says what the server left
// unanswered and the command's words; once the server goes on, the next
// run finishes the upgrade. The test's own connection makes the moment: the
// run looks at it for two seconds before it would refuse to start beside
// it, querying on its open session, and the server stops as soon as the
// monitoring tables show that session.
TEST(NoAnswer, AnUpgradeWhoseServerStopsEndsInOneLineAndTheNextRunFinishesIt)
{
    OwnFirebirdServer server;
    const Target sysdba = server.sysdba("office.fdb");
    zq::fb::CreateOptions options;
    options.adminName = sysdba.user;
    options.countriesFile.clear();
    zq::fb::createDatabase(sysdba, zq::test::sourceDir() / "tests/schema/fixtures/schema-5fb1c49", options);
    const std::vector<std::string> upgrade{zq::test::CreateDbCommand().string(), "--upgrade", "--server-password-file",
                                           server.sysdbaPasswordFile().string(), sysdba.database};
    zq::test::TempDir work(std::filesystem::temp_directory_path(), "zqnoanswer");
    std::optional<FbSession> watched(FbSession::attach(sysdba));
    zq::test::Started run(upgrade, work.path() / "run.txt");
    ASSERT_TRUE(run.Running());
    const std::string attached = "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = "
                                 + std::to_string(run.Pid()) + " AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION";
    ASSERT_TRUE(zq::test::WaitFor([&] { return watched->queryValue(attached) != "0"; }, 60000))
        << zq::test::ReadText(work.path() / "run.txt");
    server.stop();
    const auto bound = zq::fb::OrdinaryCallBound + zq::fb::CancelAnswerBound;
    ASSERT_TRUE(run.Ended(bound + Margin)) << zq::test::ReadText(work.path() / "run.txt");
    const std::string said = run.Output();
    std::printf("The run said: %s", said.c_str());
    EXPECT_TRUE(run.Failed()) << said;
    // Its attach may still wait for the server's answer, which cannot be
    // cancelled, or a call on its open session; before its shutdown it has
    // changed nothing and says so, with the state as last known.
    EXPECT_TRUE(std::regex_match(said, std::regex("zqCreateDb: ended: the server (answered neither .+ nor its cancel "
                                                  "within 70 s|did not answer attach .+ within 60 s, a call that "
                                                  "cannot be cancelled); nothing was changed[^\n]*\n")))
        << said;
    server.resume();
    watched.reset();
    zq::test::Started next(upgrade, work.path() / "next.txt");
    ASSERT_TRUE(next.Ended());
    EXPECT_TRUE(next.Succeeded()) << next.Output();
    EXPECT_EQ(FbSession::attach(sysdba).queryValue("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), "0");
    EXPECT_FALSE(server.crashed());
}
