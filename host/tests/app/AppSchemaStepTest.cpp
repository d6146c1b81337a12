// The whole program on a database at another schema step than its own
// scripts': one behind tells the user to have it brought up to date, one
// ahead (made by a newer program) is refused, and so is one whose upgrade
// has not finished, also one whose upgrade was killed and left it shut (its
// owner told to run the upgrade again, not the step it stopped at), and
// one shut to one connection that its owner's program got into; none is
// worked on, and the program lets go of it before it says so. A profile's
// DB autostart takes a shut database for no stopped engine. A file that is
// no whole zqDesk database (a creation cut short) is refused as such,
// saying how to start again.
#include "AppTestSupport.h"

#include "core/CIniFile.h"
#include "core/db/DatabaseShut.h"
#include "facade/SchemaLevel.h"
#include "host/HostContext.h"
#include "platform/fbcreate/DatabaseUpgrade.h"
#include "platform/fbcreate/FbDatabaseCreator.h"
#include "platform/fbcreate/SchemaLevel.h"
#include "platform/fbcreate/SchemaSteps.h"
#include "platform/fbcreate/ShutMode.h"

#include "tests/process/ChildRun.h"
#include "tests/support/HalfMadeDatabase.h"
#include "tests/support/LaterSteps.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <netinet/in.h>
#include <string>
#include <utility>
#include <vector>
#include <sys/socket.h>
#include <unistd.h>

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

// A profile on a file that is no whole zqDesk database, as a creation cut
// short leaves it (an older first run made the profile on it), embedded or
// on the server: refused as the program connects, saying what it is and how
// to start again, its DB autostart starting nothing; nothing is worked on.
TEST(AppSchemaStep, AFileThatIsNoWholeDatabaseIsRefusedSayingHowToStartAgain)
{
    using zq::test::ScratchDatabase;
    std::vector<std::pair<zq::test::HalfMade, ScratchDatabase::Kind>> cases;
    for (const zq::test::HalfMade kind : zq::test::HalfMadeKinds())
        cases.emplace_back(kind, ScratchDatabase::Kind::Embedded);
    if (zq::test::serverAvailable())
        for (const zq::test::HalfMade kind : zq::test::HalfMadeServerKinds())
            cases.emplace_back(kind, ScratchDatabase::Kind::Server);
    for (const auto& [kind, where] : cases) {
        SCOPED_TRACE(std::string(zq::test::HalfMadeName(kind))
                     + (where == ScratchDatabase::Kind::Server ? " on the server" : ""));
        ScratchDatabase db(where);
        Workspace ws(db);
        // Its DB autostart takes the refused connect for no stopped engine.
        s_Profile profile = ws.Profile();
        profile.autostart = 1;
        ASSERT_TRUE(SaveProfile(ws.ProfileFile(), profile.name, ws.Password(), profile));
        db.attach().dropDatabase();
        zq::test::MakeHalfMadeDatabase(kind, db.target());
        const QString script = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("quit")});
        const auto r = RunProgram(ws, {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"),
                                       ws.Profile().name, QStringLiteral("-dbconnect"), script});
        ASSERT_TRUE(r.finished) << r.output.toStdString();
        EXPECT_EQ(r.exitCode, 3) << r.log.toStdString();  // the connect failed
        const QString told = QStringLiteral("The database %1 is no whole zqDesk database (a creation of it was cut "
                                            "short?): the program does not open it. Start again with a new one: "
                                            "remove it, and for the database of the first run its profile file %2 "
                                            "too, then run scripts/run.sh again; otherwise make it anew with zqCreateDb.")
                                 .arg(QString::fromStdString(db.connectName()), ws.ProfileFile());
        EXPECT_TRUE(r.log.contains(told)) << r.log.toStdString();
        EXPECT_FALSE(r.log.contains(QStringLiteral("Connected to database"))) << r.log.toStdString();
        EXPECT_FALSE(r.log.contains(QStringLiteral("Initializing modules"))) << r.log.toStdString();
        EXPECT_FALSE(r.log.contains(QStringLiteral("try to start it"))) << r.log.toStdString();
    }
}

// The part of a child test program: the upgrade of the database the parent
// names (ZQ_KILLED_UPGRADE, as SYSDBA), killed as its second step begins,
// after its first was committed.
TEST(AppSchemaStep, DISABLED_UpgradeKilledAfterItsFirstStep)
{
    zq::fb::Target target{qEnvironmentVariable("ZQ_KILLED_UPGRADE").toStdString(), "SYSDBA", ""};
    if (target.isServer())
        target.password = zq::test::serverAdminPassword();
    int first = 0;
    zq::fb::UpgradeHooks hooks;
    hooks.stepBegins = [&](zq::fb::FbSession&, int step) {
        if (first == 0) {
            first = step;
            return;
        }
        std::printf("KILLED_AT=%d\n", step);
        std::fflush(stdout);
        ::kill(::getpid(), SIGKILL);
    };
    zq::fb::upgradeDatabase(target, zq::test::schemaDir(), hooks);
    ADD_FAILURE() << "the upgrade was not killed";
}

// A login of a colleague's (on the server made here and removed at the end).
class ColleagueLogin
{
public:
    explicit ColleagueLogin(const zq::test::ScratchDatabase& db) : m_db(db)
    {
        if (db.kind() == zq::test::ScratchDatabase::Kind::Server)
            m_db.attach().executeLoginStatement("CREATE USER " + m_name + " PASSWORD '" + m_password + "'",
                                               "making the colleague's login");
    }
    ~ColleagueLogin()
    {
        if (m_db.kind() != zq::test::ScratchDatabase::Kind::Server)
            return;
        try {
            m_db.attach().executeLoginStatement("DROP USER " + m_name, "removing the colleague's login");
        } catch (const zq::fb::FbError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    zq::fb::Target Target() const { return {m_db.connectName(), m_name, m_password}; }

private:
    const zq::test::ScratchDatabase& m_db;
    std::string m_name = "ZQKIM_" + std::to_string(::getpid());
    std::string m_password = "Kim" + std::to_string(::getpid());
};

// The upgrade of `db` by the child test program's case `childCase`, which
// kills itself (SIGKILL) where the case says: where it was killed (its
// KILLED_AT); empty where it was not.
QString UpgradeKilledInChild(const zq::test::ScratchDatabase& db, const QString& childCase)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("ZQ_KILLED_UPGRADE"), QString::fromStdString(db.connectName()));
    const auto child = zq::test::StartChildTestProgram(childCase, environment);
    if (!child->waitForFinished(120000)) {
        ADD_FAILURE() << "the child's upgrade did not end";
        return {};
    }
    const QString output = QString::fromLocal8Bit(child->readAll());
    if (child->exitStatus() != QProcess::CrashExit) {
        ADD_FAILURE() << "the child's upgrade was not killed: " << output.toStdString();
        return {};
    }
    return zq::test::Printed(output, QStringLiteral("KILLED_AT"));
}

// A run of the program that connects and quits at once.
zq::test::RunResult ConnectAndQuit(const Workspace& ws)
{
    const QString script = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("quit")});
    return RunProgram(ws, {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"), ws.Profile().name,
                           QStringLiteral("-dbconnect"), script});
}

// The colleague's program and the owner's, started on a database an upgrade
// left shut: each refuses it as it connects, in its own words (never the
// schema step the upgrade left it at), and works on nothing.
void EachProgramRefuses(const zq::test::ScratchDatabase& db, const ColleagueLogin& kim, const QString& colleagueTold,
                        const QString& ownerTold)
{
    Workspace colleague(db);
    colleague.UseLogin(QString::fromStdString(kim.Target().user), QString::fromStdString(kim.Target().password));
    Workspace owner(db);
    const struct {
        const char* who;
        const Workspace& ws;
        const QString& told;
    } programs[] = {{"the colleague", colleague, colleagueTold}, {"the owner", owner, ownerTold}};
    for (const auto& program : programs) {
        SCOPED_TRACE(program.who);
        const auto refused = ConnectAndQuit(program.ws);
        ASSERT_TRUE(refused.finished) << refused.output.toStdString();
        EXPECT_EQ(refused.exitCode, 3) << refused.log.toStdString();  // the connect failed
        EXPECT_TRUE(refused.log.contains(program.told)) << refused.log.toStdString();
        EXPECT_FALSE(refused.log.contains(QStringLiteral("at schema step"))) << refused.log.toStdString();
        EXPECT_FALSE(refused.log.contains(QStringLiteral("Connected to database"))) << refused.log.toStdString();
    }
}

// An upgrade killed after its first step (the process, a real SIGKILL)
// leaves the database shut to everyone but SYSDBA and its owner: the
// colleague's program is refused in its own words, his own client with the
// server's; the owner's program, which gets in, says that the upgrade has
// not finished, not that the database is behind; the next run goes on from
// there, finishes and opens the database to everyone.
void KilledUpgradeIsFinishedByTheNextRun(zq::test::ScratchDatabase::Kind kind)
{
    zq::test::ScratchDatabase db(kind);
    {
        auto s = db.attach();
        zq::test::TakeBackRecordDeletions(s);  // at step 14
    }
    const ColleagueLogin kim(db);

    EXPECT_EQ(UpgradeKilledInChild(db, QStringLiteral("AppSchemaStep.DISABLED_UpgradeKilledAfterItsFirstStep")), QStringLiteral("16"));
    {
        auto s = db.attachWhenFree();  // the killed upgrade's connection may still count for a moment
        EXPECT_EQ(zq::fb::schemaLevel(s), 15);
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM SCHEMA_STEP WHERE STEP = 0"), "1");
        EXPECT_EQ(s.queryValue("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), "2");
    }

    EachProgramRefuses(db, kim, zq::db::DatabaseShutRefusal(), zq::facade::UnfinishedUpgradeRefusal());
    try {
        zq::fb::FbSession::attach(kim.Target());
        ADD_FAILURE() << "his client attached";
    } catch (const zq::fb::FbError& e) {
        EXPECT_NE(std::string(e.what()).find("database " + db.file().string() + " shutdown"), std::string::npos)
            << e.what();
    }

    const zq::fb::UpgradeReport report = zq::fb::upgradeDatabase(db.target(), zq::test::schemaDir());
    EXPECT_EQ(report.fromStep, 14) << "the upgrade it finished began at step 14";
    EXPECT_FALSE(report.resumedBegun.empty());
    EXPECT_EQ(report.toStep, zq::fb::ProgramSchemaLevel);
    {
        auto s = db.attach();
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM SCHEMA_STEP WHERE STEP = 0"), "0");
        EXPECT_EQ(s.queryValue("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), "0");
    }
    EXPECT_NO_THROW(zq::fb::FbSession::attach(kim.Target()));
    Workspace administrator(db);
    const auto connected = ConnectAndQuit(administrator);
    ASSERT_TRUE(connected.finished) << connected.output.toStdString();
    EXPECT_EQ(connected.exitCode, 0) << connected.log.toStdString();
    EXPECT_TRUE(connected.log.contains(QStringLiteral("Connected to database"))) << connected.log.toStdString();
}

// The part of a child test program: the upgrade of the database the parent
// names (ZQ_KILLED_UPGRADE, as SYSDBA), killed once its last change is
// committed, before it opens the database again.
TEST(AppSchemaStep, DISABLED_UpgradeKilledAfterItsLastChange)
{
    zq::fb::Target target{qEnvironmentVariable("ZQ_KILLED_UPGRADE").toStdString(), "SYSDBA", ""};
    if (target.isServer())
        target.password = zq::test::serverAdminPassword();
    zq::fb::UpgradeHooks hooks;
    hooks.reopening = [] {
        std::printf("KILLED_AT=reopening\n");
        std::fflush(stdout);
        ::kill(::getpid(), SIGKILL);
    };
    zq::fb::upgradeDatabase(target, zq::test::schemaDir(), hooks);
    ADD_FAILURE() << "the upgrade was not killed";
}

// An upgrade killed after its last change, before it opened the database
// again, leaves it at the program's step, shut to all but one connection
// of SYSDBA or its owner: the owner's program, which gets into it, refuses
// it in words that say what to do, as the colleague's is refused; the next
// run has nothing to do, opens it and says it found it so.
void KilledAfterItsLastChange(zq::test::ScratchDatabase::Kind kind)
{
    zq::test::ScratchDatabase db(kind);
    {
        auto s = db.attach();
        zq::test::TakeBackRecordDeletions(s);  // at step 14
    }
    const ColleagueLogin kim(db);

    EXPECT_EQ(UpgradeKilledInChild(db, QStringLiteral("AppSchemaStep.DISABLED_UpgradeKilledAfterItsLastChange")), QStringLiteral("reopening"));
    {
        auto s = db.attachWhenFree();
        EXPECT_EQ(zq::fb::schemaLevel(s), zq::fb::ProgramSchemaLevel);
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM SCHEMA_STEP WHERE STEP = 0"), "0");
        EXPECT_EQ(s.queryValue("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), "2");
    }

    EachProgramRefuses(db, kim, zq::db::DatabaseShutRefusal(), zq::db::DatabaseShutToOneRefusal());

    const zq::fb::UpgradeReport report = zq::fb::upgradeDatabase(db.target(), zq::test::schemaDir());
    EXPECT_EQ(report.fromStep, zq::fb::ProgramSchemaLevel);
    EXPECT_TRUE(report.resumedBegun.empty());
    ASSERT_EQ(report.notes.size(), 1u);
    EXPECT_NE(report.notes.front().find("single-user maintenance"), std::string::npos) << report.notes.front();
    {
        auto s = db.attach();
        EXPECT_EQ(s.queryValue("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), "0");
    }
    EXPECT_NO_THROW(zq::fb::FbSession::attach(kim.Target()));
    Workspace administrator(db);
    const auto connected = ConnectAndQuit(administrator);
    ASSERT_TRUE(connected.finished) << connected.output.toStdString();
    EXPECT_EQ(connected.exitCode, 0) << connected.log.toStdString();
}

TEST(AppSchemaStep, AnUpgradeKilledAfterItsLastChangeLeavesItShutToOneAndEveryProgramRefusesIt)
{
    KilledAfterItsLastChange(zq::test::ScratchDatabase::Kind::Embedded);
}

TEST(AppSchemaStep, AnUpgradeKilledAfterItsLastChangeLeavesItShutToOneAndEveryProgramRefusesItOnTheServer)
{
    ZQ_REQUIRE_SERVER();
    KilledAfterItsLastChange(zq::test::ScratchDatabase::Kind::Server);
}

// The program, started by the database's owner on a database shut to one
// connection, lets go of it before its refusal waits for him: while the
// message is shown, the administrator's upgrade takes the database and
// opens it to everyone.
TEST(AppSchemaStep, TheProgramLetsGoOfAShutDatabaseBeforeItSaysSo)
{
    zq::apptest::EnsureDeskApplication("AppSchemaStepTest");
    zq::test::ScratchDatabase db;
    zq::fb::shutDatabase(db.target(), zq::fb::ShutMode::Single, std::chrono::seconds(0));  // as gfix -shut single leaves it
    Workspace ws(db);
    QString shown;
    std::string upgrade = "not run while the message was shown";
    QTimer answer;
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        answer.stop();
        zq::test::ModalHandled(box);  // the test answers it, after the upgrade it runs meanwhile
        shown = box->text();
        try {
            const zq::fb::UpgradeReport report = zq::fb::upgradeDatabase(db.target(), zq::test::schemaDir());
            upgrade = report.notes.size() == 1 ? std::string() : "no note of the state it was found in";
        } catch (const zq::fb::FbError& e) {
            upgrade = e.what();
        }
        box->done(QMessageBox::Ok);
    });
    answer.start();
    int logins = 0;
    const auto desk = zq::apptest::StartDesk(ws, ws.Script(QStringLiteral("autoexec.cmd"), {}), logins);
    ASSERT_NE(desk, nullptr);
    // It connects once started; after the message the login is asked again, and given up.
    EXPECT_TRUE(zq::test::WaitFor([&] { return logins > 1; }, 120000)) << ws.ReadLog().toStdString();
    answer.stop();
    EXPECT_EQ(shown, zq::db::DatabaseShutToOneRefusal()) << ws.ReadLog().toStdString();
    EXPECT_EQ(upgrade, "");
    auto s = db.attach();
    EXPECT_EQ(s.queryValue("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), "0");
}

// An upgrade of `db` (taken back to step 18) whose connection ends as its
// first step begins, as when the link breaks: it stops part way, leaving
// its row and the database shut to all but one connection of SYSDBA or its
// owner.
void StopAnUpgradePartWay(const zq::test::ScratchDatabase& db)
{
    {
        auto s = db.attach();
        zq::test::TakeBackOccurrenceTaskKey(s);
    }
    zq::fb::UpgradeHooks cut;
    cut.stepBegins = [](zq::fb::FbSession& session, int) { session.detach(); };
    EXPECT_THROW(zq::fb::upgradeDatabase(db.target(), zq::test::schemaDir(), cut), zq::fb::FbError);
    auto s = db.attach();
    EXPECT_EQ(zq::fb::schemaLevel(s), zq::fb::ProgramSchemaLevel - 1);
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM SCHEMA_STEP WHERE STEP = 0"), "1");
    EXPECT_EQ(s.queryValue("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), "2");
}

// A port of this machine that nothing listens on.
int UnusedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(fd);
    return ntohs(a.sin_port);
}

// What the program in process said on a start that did not connect.
struct RefusedStart {
    QStringList messages;  // in the order shown
    QString log;
};

// The program in process started by the user on the workspace's profile,
// with `ini` as the installation's zqDesk.ini: its login is given up after
// the first connect.
RefusedStart StartRefused(const Workspace& ws, const QString& ini)
{
    zq::MessageAnswerer answers(IDOK);
    int logins = 0;
    auto desk = zq::apptest::StartDesk(ws, ws.Script(QStringLiteral("autoexec.cmd"), {}), logins);
    if (!desk) {
        ADD_FAILURE() << "the program did not start";
        return {};
    }
    const QString installation = zq::host::Context().iniPath;
    zq::host::Context().iniPath = ini;
    zq::test::HandlePending();  // the connect the start queued
    zq::host::Context().iniPath = installation;
    EXPECT_EQ(logins, 2) << "connected once, then asked again";
    EXPECT_FALSE(desk->IsConnected());
    RefusedStart refused;
    for (const auto& message : answers.Messages())
        refused.messages << message.text;
    desk.reset();
    zq::test::HandlePending();
    refused.log = ws.ReadLog();
    return refused;
}

// A profile with DB autostart on a database whose upgrade stopped part way:
// the server's refusal of a shut database is no engine that is down. The
// colleague is told first that it is shut, the owner, who gets in, that the
// upgrade has not finished; DBSTART (a script of the test's that records
// its runs) is not run, and where the installation names none nothing says
// that the engine could not be started. A server that does not answer still
// gets DBSTART.
void AutostartOnAShutDatabase(zq::test::ScratchDatabase::Kind kind)
{
    zq::apptest::EnsureDeskApplication("AppSchemaStepTest");
    zq::test::ScratchDatabase db(kind);
    const ColleagueLogin kim(db);
    StopAnUpgradePartWay(db);

    const QTemporaryDir installation;
    const QString ran = installation.filePath(QStringLiteral("dbstart-ran"));
    const QString dbstart = installation.filePath(QStringLiteral("dbstart.sh"));
    {
        QFile script(dbstart);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho ran >> '" + ran.toUtf8() + "'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString withStart = installation.filePath(QStringLiteral("with-dbstart.ini"));
    ASSERT_TRUE(CIniFile(withStart).WriteString(QStringLiteral("DBSTART"), dbstart));
    const QString withoutStart = installation.filePath(QStringLiteral("without-dbstart.ini"));
    ASSERT_TRUE(CIniFile(withoutStart).WriteString(QStringLiteral("HELPFILE"), QStringLiteral("user-guide.md")));

    enum class Who { Colleague, Owner, NoServer };
    const struct {
        const char* what;
        Who who;
        const QString& ini;
        QString told;  // the first message begins with it; empty: DBSTART runs
    } cases[] = {
        {"the colleague", Who::Colleague, withStart, zq::db::DatabaseShutRefusal() + u'\n'},
        {"the colleague, no DBSTART", Who::Colleague, withoutStart, zq::db::DatabaseShutRefusal() + u'\n'},
        {"the owner", Who::Owner, withStart, zq::facade::UnfinishedUpgradeRefusal()},
        {"a server that does not answer", Who::NoServer, withStart, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(ran);
        Workspace ws(db);
        if (c.who == Who::Colleague)
            ws.UseLogin(QString::fromStdString(kim.Target().user), QString::fromStdString(kim.Target().password));
        s_Profile profile = ws.Profile();
        profile.autostart = 1;
        if (c.who == Who::NoServer)
            profile.file = QStringLiteral("127.0.0.1/%1:%2").arg(UnusedPort()).arg(QString::fromStdString(db.file().string()));
        ASSERT_TRUE(SaveProfile(ws.ProfileFile(), profile.name, ws.Password(), profile));

        const RefusedStart refused = StartRefused(ws, c.ini);
        const std::string diagnosis = (refused.log + u'\n' + refused.messages.join(u'\n')).toStdString();
        EXPECT_FALSE(refused.log.contains(QStringLiteral("Connected to database"))) << diagnosis;
        if (c.told.isEmpty()) {
            EXPECT_TRUE(refused.log.contains(QStringLiteral("Database engine is not running, try to start it"))) << diagnosis;
            EXPECT_TRUE(zq::test::WaitFor([&] { return QFileInfo::exists(ran); })) << diagnosis;
            continue;
        }
        ASSERT_FALSE(refused.messages.isEmpty()) << diagnosis;
        EXPECT_TRUE(refused.messages.first().startsWith(c.told)) << diagnosis;
        EXPECT_FALSE(refused.messages.join(u'\n').contains(QStringLiteral("Database engine couldn't be started")))
            << diagnosis;
        EXPECT_FALSE(refused.log.contains(QStringLiteral("try to start it"))) << diagnosis;
        EXPECT_FALSE(QFileInfo::exists(ran)) << "DBSTART ran";
    }
    auto s = db.attach();
    EXPECT_EQ(s.queryValue("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), "2") << "left as the upgrade left it";
}

TEST(AppSchemaStep, DBAutostartSaysAShutDatabaseIsShutAndStartsNoEngine)
{
    AutostartOnAShutDatabase(zq::test::ScratchDatabase::Kind::Embedded);
}

TEST(AppSchemaStep, DBAutostartSaysAShutDatabaseIsShutAndStartsNoEngineOnTheServer)
{
    ZQ_REQUIRE_SERVER();
    AutostartOnAShutDatabase(zq::test::ScratchDatabase::Kind::Server);
}

TEST(AppSchemaStep, AnUpgradeKilledAfterItsFirstStepIsFinishedByTheNextRun)
{
    KilledUpgradeIsFinishedByTheNextRun(zq::test::ScratchDatabase::Kind::Embedded);
}

TEST(AppSchemaStep, AnUpgradeKilledAfterItsFirstStepIsFinishedByTheNextRunOnTheServer)
{
    ZQ_REQUIRE_SERVER();
    KilledUpgradeIsFinishedByTheNextRun(zq::test::ScratchDatabase::Kind::Server);
}

} // namespace
