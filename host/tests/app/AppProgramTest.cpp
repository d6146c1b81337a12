// The whole program, run offscreen as a separate process against real
// databases (embedded and on the server): the command line, the unattended
// login, the scripts, the exit code, the log file and what it never shows.
#include "AppTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <string_view>
#include <vector>

namespace {

using zq::apptest::RunProgram;
using zq::apptest::Workspace;

// Names the profile file, the profile in it and the script to run at the connect. Callers append
// further options to the returned list, so it leaves out a start-up script; runs that must use
// another profile build their own list.
QStringList BaseArgs(const Workspace& ws, const QString& dbconnect)
{
    return {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"), ws.Profile().name,
            QStringLiteral("-dbconnect"), dbconnect};
}

// Searches for each text from the end of the match before it, so other log lines may lie between,
// but the order must hold and a text listed twice needs two separate occurrences. A miss is
// recorded without ending the test, and the remaining texts are still checked.
void ExpectInOrder(const QString& log, const QStringList& lines)
{
    // With the log "ab ab" and the texts "ab", "ab", the first is found at 0 and moves this to 2;
    // the second is found at 3 and moves it to 5. A third "ab" would be reported as missing.
    qsizetype at = 0;
    for (const QString& line : lines) {
        const qsizetype found = log.indexOf(line, at);
        EXPECT_GE(found, 0) << "missing or out of order: " << line.toStdString();
        // A miss gives -1, and moving on from that would put the position somewhere unrelated. It
        // stays after the last real match, so one missing line doesn't hide the state of those
        // that follow.
        if (found >= 0)
            at = found + line.size();
    }
}

// The order of the expected lines is the contract here: a module gets phase 1 before the connect,
// phase 3 after the database cache has started, then phase 4 and last phase 2 while the program
// shuts down.
TEST(AppProgramTest, ConnectsRunsTheScriptsAndQuitsWithZero)
{
    zq::test::ScratchDatabase db;
    Workspace ws(db);
    // The modules are named in the start-up script because they must be loaded before the connect;
    // the log has to show the dload line and phase 1 ahead of "Connecting to".
    const QString autoexec = ws.Script(QStringLiteral("autoexec.cmd"),
                                       {QStringLiteral("dload libzqStartCache.so"), QStringLiteral("dload libzqFixtureFeatures.so"),
                                        QStringLiteral("dload libzqFixtureMenu.so")});
    // The final quit is what ends this run. Without it the program would stay open after the
    // script and the run would not finish by itself.
    const QString script = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("info"), QStringLiteral("dlist"), QStringLiteral("quit")});
    QStringList args = BaseArgs(ws, script);
    args << QStringLiteral("-autoexec") << autoexec << QStringLiteral("-f") << QStringLiteral("1");
    const auto r = RunProgram(ws, args);
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    // The cache size is 1 in this run, which loads two fixture modules beside libzqStartCache.so.
    // The byte-order-mark test loads only libzqStartCache.so and expects 0.
    ExpectInOrder(r.log, {
        QStringLiteral("Login succesfull"), QStringLiteral("Loading icons"), QStringLiteral("dload libzqStartCache.so"),
        QStringLiteral("libzqFixtureFeatures phase 1"), QStringLiteral("Connecting to SYSDBA@"), QStringLiteral("Connected to database"),
        QStringLiteral("DB user is 'SYSDBA'"), QStringLiteral("Starting database cache"), QStringLiteral("Initializing modules"),
        QStringLiteral("libzqFixtureFeatures phase 3"), QStringLiteral("menu fixture phase 3"),
        QStringLiteral("Starting database watchdog"), QStringLiteral("Loading script: dbconnect.cmd"),
        QStringLiteral("Cache size: 1"), QStringLiteral("Fixture menu ("), QStringLiteral("Updating application GUI"),
        QStringLiteral("Shutting down"), QStringLiteral("libzqFixtureFeatures phase 4"), QStringLiteral("libzqFixtureFeatures phase 2"),
    });
    // No secret reaches the log: neither passwords nor the connection string.
    EXPECT_FALSE(r.log.contains(ws.Password()));
    // Looks for the keys of a connection string rather than for a value, so a logged string is
    // caught even when the password in it differs from the profile password.
    EXPECT_FALSE(r.log.contains(QStringLiteral("PWD=")));
    EXPECT_FALSE(r.log.contains(QStringLiteral("DRIVER=")));
}

TEST(AppProgramTest, ConnectsToTheServer)
{
    // Stands before the database is created, since everything below needs a running server.
    ZQ_REQUIRE_SERVER();
    zq::test::ScratchDatabase db(zq::test::ScratchDatabase::Kind::Server);
    Workspace ws(db);
    const QString script = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("info"), QStringLiteral("quit")});
    const auto r = RunProgram(ws, BaseArgs(ws, script));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    ExpectInOrder(r.log, {QStringLiteral("Connecting to SYSDBA@localhost:"), QStringLiteral("Connected to database"),
                          QStringLiteral("Starting database watchdog"), QStringLiteral("Shutting down")});
    // This is the password of the database login, which the profile carries. It is not the profile
    // password that the embedded run looks for.
    EXPECT_FALSE(r.log.contains(QString::fromStdString(db.target().password)));
}

// Runs one program for each way a start can be refused. Code 1 stands for the command line, 2 for
// the profile or its password and 3 for a connect that failed after the login. Every refusal must
// also log its reason.
TEST(AppProgramTest, RefusedStartsEndWithTheirCodeAndMessage)
{
    zq::test::ScratchDatabase db;
    Workspace ws(db);
    const QString script = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("quit")});
    // The cases share one workspace, so what a case writes is still there for the ones after it.
    struct Case {
        const char* what;
        QStringList args;
        // Called just before the case's own run and not while the table is built; otherwise the
        // last password file written would apply to every case.
        std::function<void()> prepare;
        int exitCode;
        QString message;
    };
    const QString missing = ws.Dir() + QStringLiteral("/missing.ini");
    // A profile of the embedded database under a user it gives no rights.
    s_Profile stranger = ws.Profile();
    stranger.user = QStringLiteral("STRANGER");
    // The message names the database by its sid when the profile has one, and by its file
    // otherwise, so the expected text has to make the same choice.
    const QString database = stranger.sid.isEmpty() ? stranger.file : stranger.sid;
    // The order matters. Two cases spoil the password file, one with a wrong password and one with
    // mode 0644; the missing-file case then writes it correctly again. The last two cases rely on
    // that, and moving them up would make them fail on the password instead of on the profile or
    // the rights.
    const Case cases[] = {
        {"bad option", {QStringLiteral("-nonsense")}, [] {}, 1, QStringLiteral("Command-line error")},
        {"option without argument", {QStringLiteral("-pfile")}, [] {}, 1, QStringLiteral("Command-line error")},
        {"wrong password", BaseArgs(ws, script), [&ws] { ws.WritePasswordFile(QStringLiteral("wrong")); }, 2,
         QStringLiteral("Wrong profile password")},
        {"password file readable by others", BaseArgs(ws, script),
         [&ws] { ws.WritePasswordFile(ws.Password(), 0644); }, 2, QStringLiteral("readable by its owner only")},
        {"missing profile file", {QStringLiteral("-pfile"), missing, QStringLiteral("-dbconnect"), script},
         [&ws] { ws.WritePasswordFile(ws.Password()); }, 2, QStringLiteral("Profile file '%1' does not exist").arg(missing)},
        {"unknown profile", {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"), QStringLiteral("Other")},
         [] {}, 2, QStringLiteral("Profile \"Other\", load failed")},
        {"a user without rights in the database",
         {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"), QStringLiteral("Stranger"), QStringLiteral("-dbconnect"), script},
         [&] { ASSERT_TRUE(SaveProfile(ws.ProfileFile(), QStringLiteral("Stranger"), ws.Password(), stranger)); }, 3,
         QStringLiteral("The user STRANGER may not use the database %1: this login has no rights in it.").arg(database)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An ASSERT that fails inside the step leaves only the lambda. The failure is recorded,
        // but the program still runs with whatever was prepared.
        c.prepare();
        const auto r = RunProgram(ws, c.args);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.log.contains(c.message)) << r.log.toStdString();
        // Holds for the case with code 3 as well: a user without rights must be turned away before
        // the program reports a connection.
        EXPECT_FALSE(r.log.contains(QStringLiteral("Connected to database")));
    }
}

// A profile file that is a FIFO, a device or swollen with junk ends the run
// at once with the reason: no hang, no gigabytes read, no login.
TEST(AppProgramTest, ProfileFilesThatCannotBeProfilesAreRefusedAtOnce)
{
    zq::test::ScratchDatabase db;
    Workspace ws(db);
    const QString script = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("quit")});
    const QString fifo = ws.Dir() + QStringLiteral("/fifo.ini");
    // Nobody ever opens this FIFO for writing, so a plain blocking open for reading would wait
    // forever. The program has to look at the file type first. Mode 0600 keeps permissions from
    // being the reason for the refusal.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString swollen = ws.Dir() + QStringLiteral("/swollen.ini");
    // The file starts as a copy of the good profile file, so a reader that looked only at its
    // beginning would find a usable profile. The refusal therefore has to come from the size.
    ASSERT_TRUE(QFile::copy(ws.ProfileFile(), swollen));
    {
        // The file object closes at the end of this block, which flushes the junk to disk before
        // the program is started.
        QFile f(swollen);
        ASSERT_TRUE(f.open(QIODevice::Append));
        // The junk alone is twice the limit, so the file is too large whatever the size of the
        // profile file it was copied from.
        f.write(QByteArray(2 * zq::profile::MaxFileBytes, 'j'));
    }
    // /dev/zero never reaches an end, so reading it whole would never finish, and the size the
    // system reports for it gives no warning. Only the check for a regular file stops it.
    const struct {
        QString file;
        QString problem;
    } cases[] = {
        {fifo, QStringLiteral("is not a regular file")},
        {QStringLiteral("/dev/zero"), QStringLiteral("is not a regular file")},
        {swollen, QStringLiteral("is larger than %1 bytes").arg(zq::profile::MaxFileBytes)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const auto r = RunProgram(ws, {QStringLiteral("-pfile"), c.file, QStringLiteral("-pname"), ws.Profile().name,
                                       QStringLiteral("-dbconnect"), script});
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 2);
        // Both values are filled in with one call, so a percent sign in the path can't be taken
        // for a place marker.
        EXPECT_TRUE(r.log.contains(QStringLiteral("Profile file '%1' %2").arg(c.file, c.problem))) << r.log.toStdString();
        // The text has to match the log letter for letter, spelling included. A changed spelling
        // here would never be found, and this check would then pass without testing anything.
        EXPECT_FALSE(r.log.contains(QStringLiteral("Login succesfull")));
    }
}

// Scripts: one with a UTF-8 byte-order mark runs from its first command;
// a FIFO, a device or a huge file named by `load` is refused with the
// reason, and the program goes on.
TEST(AppProgramTest, ScriptsWithAByteOrderMarkRunAndOddFilesAreRefused)
{
    zq::test::ScratchDatabase db;
    Workspace ws(db);
    const QString fifo = ws.Dir() + QStringLiteral("/fifo.cmd");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString large = ws.Dir() + QStringLiteral("/large.cmd");
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is 5 + 5 * 1024 * 1024 = 5242885 bytes, above the limit of 4194304. It begins
        // with quit, so a program that ran just the part that fits would be told to end there
        // instead of going on to the connect.
        f.write("quit\n" + QByteArray(5 * 1024 * 1024, '/'));
    }
    // The mark is one character, U+FEFF, which UTF-8 stores as the three bytes EF BB BF. Left in
    // place it would become part of the first command's name, and that command would not be found.
    const QString bom = QString(QChar(0xFEFF));
    // The refused files are named by load lines inside a script that does run, so each is only
    // reported and the run still ends with 0. When the start-up script itself can't be run, the
    // unattended run ends with 3.
    const QString autoexec = ws.Script(QStringLiteral("autoexec.cmd"),
                                       {bom + QStringLiteral("dload libzqStartCache.so"), QStringLiteral("load ") + fifo,
                                        QStringLiteral("load /dev/zero"), QStringLiteral("load ") + large});
    // The info line follows the mark directly, so "Cache size: 0" in the log proves that the first
    // command was recognised.
    const QString dbconnect = ws.Script(QStringLiteral("dbconnect.cmd"), {bom + QStringLiteral("info"), QStringLiteral("quit")});
    const auto r = RunProgram(ws, {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"), ws.Profile().name,
                                   QStringLiteral("-autoexec"), autoexec, QStringLiteral("-dbconnect"), dbconnect});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    ExpectInOrder(r.log, {
        QStringLiteral("Script '%1' is not a regular file: not run").arg(fifo),
        QStringLiteral("Script '/dev/zero' is not a regular file: not run"),
        QStringLiteral("Script '%1' is larger than 4194304 bytes: not run").arg(large),
        QStringLiteral("Connected to database"), QStringLiteral("Cache size: 0"), QStringLiteral("Shutting down"),
    });
}

// The login succeeds and the connect fails, which is why the code is 3 and not 2. The quit in the
// script plays no part: the program has to end by itself.
TEST(AppProgramTest, DatabaseThatCannotOpenEndsTheUnattendedRun)
{
    zq::test::ScratchDatabase db;
    Workspace ws(db);
    s_Profile broken = ws.Profile();
    // Only the path is changed, to a file that is never created. The rest of the profile stays
    // good, so the missing database is the one reason to fail.
    broken.file = ws.Dir() + QStringLiteral("/nothing-here.fdb");
    // Saved under the workspace's own password, so the password file that is already there opens
    // this profile too.
    ASSERT_TRUE(SaveProfile(ws.ProfileFile(), QStringLiteral("Broken"), ws.Password(), broken));
    const QString script = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("quit")});
    const auto r = RunProgram(ws, {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"), QStringLiteral("Broken"),
                                   QStringLiteral("-dbconnect"), script});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 3);
    ExpectInOrder(r.log, {QStringLiteral("Connecting to"), QStringLiteral("Shutting down")});
    EXPECT_FALSE(r.log.contains(QStringLiteral("Connected to database")));
}

// Writes a profile with the program's profile tool (passwords from 0600
// files) and answers the profile file.
QString ProfileFromTheTool(const Workspace& ws, const zq::test::ScratchDatabase& db, const QString& name)
{
    const zq::fb::Target t = db.target();
    const QString dbPassword = ws.Dir() + QStringLiteral("/dbpassword");
    {
        // Closing at the end of the block flushes the password before the permissions are set and
        // the tool reads it.
        QFile f(dbPassword);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QByteArray::fromStdString(t.password) + "\n");
    }
    // The permissions are set explicitly because a new file gets its mode from the umask, which
    // may let others read it.
    QFile::setPermissions(dbPassword, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A file apart from the workspace's own profile file, so a run that uses it depends only on
    // what the tool wrote.
    const QString file = ws.Dir() + QStringLiteral("/tool.ini");
    QProcess tool;
    // Both output channels are joined, so a failed check prints the tool's error text together
    // with the rest.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(zq::apptest::ProgramDir() + QStringLiteral("zqProfileTool"),
               {QStringLiteral("--file"), file, QStringLiteral("--name"), name, QStringLiteral("--db"),
                QString::fromStdString(db.connectName()), QStringLiteral("--user"), QString::fromStdString(t.user),
                QStringLiteral("--config"), ws.Dir() + QStringLiteral("/cfg-") + name, QStringLiteral("--temp"),
                ws.Dir() + QStringLiteral("/tmp-") + name, QStringLiteral("--password-file"), ws.PasswordFile(),
                QStringLiteral("--db-password-file"), dbPassword});
    tool.waitForFinished(30000);
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAll().toStdString();
    return file;
}

TEST(AppProgramTest, ServerLoginsAreCreatedFoundAndDroppedWithAProfileFromTheProfileTool)
{
    ZQ_REQUIRE_SERVER();
    zq::test::ScratchDatabase db(zq::test::ScratchDatabase::Kind::Server);
    Workspace ws(db);
    const QString profiles = ProfileFromTheTool(ws, db, QStringLiteral("Tool"));
    // The process number keeps test processes that share one server from using each other's login.
    // The letters are upper case, which is how the engine stores an unquoted name.
    const QString login = QStringLiteral("ZQP_%1").arg(QCoreApplication::applicationPid());
    // Removes the login when a failed assertion leaves the test early, since logins belong to the
    // server and would outlive the scratch database. It is declared after the database and so
    // destroyed before it, while attaching still works.
    struct DropLogin {
        const zq::test::ScratchDatabase& db;
        QString login;
        ~DropLogin()
        {
            // After a good run the login is already gone and the statement fails. The exception
            // must not leave the destructor, because that would terminate the whole test process.
            try {
                db.attach().executeLoginStatement("DROP USER " + login.toStdString(), "removing the login");
            } catch (...) {
                // Dropped by the program already.
            }
        }
    } dropLogin {db, login};
    const QString autoexec = ws.Script(QStringLiteral("autoexec.cmd"), {QStringLiteral("dload libzqStartCache.so"),
                                                                         QStringLiteral("dload libzqFixtureDbUsers.so")});
    // One value fills every %1 in a line: for process 4711 the first becomes "fxdbuser create
    // ZQP_4711 Pw_ZQP_4711". The first exists asks in lower case, to show that the case of a login
    // name doesn't matter; the second comes after the drop and must answer 0.
    const QString script = ws.Script(QStringLiteral("s.cmd"),
                                     {QStringLiteral("fxdbuser create %1 Pw_%1").arg(login),
                                      QStringLiteral("fxdbuser exists %1").arg(login.toLower()),
                                      QStringLiteral("fxdbuser drop %1").arg(login),
                                      QStringLiteral("fxdbuser exists %1").arg(login), QStringLiteral("quit")});
    const auto r = RunProgram(ws, {QStringLiteral("-pfile"), profiles, QStringLiteral("-pname"), QStringLiteral("Tool"),
                                   QStringLiteral("-autoexec"), autoexec, QStringLiteral("-dbconnect"), script});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    ExpectInOrder(r.log, {QStringLiteral("Connected to database"), QStringLiteral("login %1 created").arg(login),
                          QStringLiteral("login %1 exists: 1").arg(login.toLower()),
                          QStringLiteral("login %1 dropped").arg(login), QStringLiteral("login %1 exists: 0").arg(login)});
    // The order check lets other lines stand between the expected ones, so a failure reported
    // among them would go unnoticed without this.
    EXPECT_FALSE(r.log.contains(QStringLiteral("failed"))) << r.log.toStdString();
    // The password shows only where the script's own line is echoed.
    for (const QString& line : r.log.split(u'\n')) {
        if (line.contains(QStringLiteral("Pw_"))) {
            EXPECT_TRUE(line.contains(QStringLiteral("fxdbuser create"))) << line.toStdString();
        }
    }
}

// Without the server the two login commands report why they can't work, but they don't stop the
// script: the quit after them is reached and the run ends with 0.
TEST(AppProgramTest, AnEmbeddedDatabaseSaysItsLoginsNeedTheServer)
{
    zq::test::ScratchDatabase db;
    Workspace ws(db);
    const QString autoexec = ws.Script(QStringLiteral("autoexec.cmd"), {QStringLiteral("dload libzqStartCache.so"),
                                                                         QStringLiteral("dload libzqFixtureDbUsers.so")});
    const QString script = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("fxdbuser create ANNA secret"),
                                                               QStringLiteral("fxdbuser exists ANNA"), QStringLiteral("quit")});
    QStringList args = BaseArgs(ws, script);
    args << QStringLiteral("-autoexec") << autoexec;
    const auto r = RunProgram(ws, args);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    ExpectInOrder(r.log, {QStringLiteral("fxdbuser create failed: Local database users need the database server"),
                          QStringLiteral("fxdbuser exists failed: Local database users need the database server")});
    // The count limits what the order check leaves open: one report for each of the two commands,
    // with no repeats.
    EXPECT_EQ(r.log.count(QStringLiteral("Local database users need the database server")), 2);
}

// The database file passes the engine's full validation (gfix -v -full).
void ExpectValidDatabase(const zq::test::ScratchDatabase& db)
{
    // Call this only once the program has ended, because a full validation needs the database to
    // itself.
    QProcess gfix;
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-user"),
                                        QStringLiteral("SYSDBA"), QString::fromStdString(db.connectName())});
    ASSERT_TRUE(gfix.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(gfix.readAll());
    EXPECT_EQ(gfix.exitCode(), 0) << output.toStdString();
    // gfix prints nothing about a sound database, so any output counts as a problem, even next to
    // exit code 0. The joined channels bring error text into this check too.
    EXPECT_TRUE(output.trimmed().isEmpty()) << output.toStdString();
}

// A module's handlers throw each kind of exception through each dispatch
// point of the running program (a menu command reaching a view, a posted
// window message, an event): the program logs each, shows the ones that are
// not user exceptions once, and runs on. Then SIGTERM or SIGINT ends it in
// order with exit code 0 and an intact database; so does a signal that
// arrives while it starts and connects.
TEST(AppProgramTest, ThrowingHandlersAndTerminationSignals)
{
    struct Case {
        const char* what;
        int signal;
        bool atOnce;  // while the program starts and connects
    };
    // Each case gets its own database and workspace, so the exact counts below see the log of one
    // run only and the validation judges the effect of one signal.
    for (const Case& c : {Case {"SIGTERM", SIGTERM, false}, Case {"SIGINT", SIGINT, false},
                          Case {"SIGTERM during the connect", SIGTERM, true}}) {
        SCOPED_TRACE(c.what);
        zq::test::ScratchDatabase db;
        Workspace ws(db);
        const QString autoexec = ws.Script(QStringLiteral("autoexec.cmd"),
                                           {QStringLiteral("dload libzqStartCache.so"), QStringLiteral("dload libzqFixtureDesk.so")});
        // There is no quit here, so the program keeps running until the signal arrives. The view
        // is opened first because the command route has to reach one.
        const QString script = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("vopen 62001"), QStringLiteral("deskthrow all all")});
        QStringList args = BaseArgs(ws, script);
        args << QStringLiteral("-autoexec") << autoexec;
        // Returns while the program is still running, which the test needs in order to watch the
        // log and send the signal itself.
        auto program = zq::apptest::StartProgram(ws, args);
        const auto pid = static_cast<pid_t>(program->processId());
        if (c.atOnce) {
            // Sent once the login is through: it waits for the connect, then
            // the program ends in order with 0.
            ASSERT_TRUE(zq::apptest::WaitFor([&ws] { return ws.ReadLog().contains(QStringLiteral("Login succesfull")); }, 30000));
            ASSERT_EQ(::kill(pid, c.signal), 0);
            // The wait is longer than the 5 seconds allowed further down, because the connect has
            // to finish before the signal is acted on.
            ASSERT_TRUE(program->waitForFinished(30000)) << ws.ReadLog().toStdString();
            EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(program->exitCode(), 0) << ws.ReadLog().toStdString();
            EXPECT_TRUE(ws.ReadLog().contains(QStringLiteral("Signal %1: shutting down").arg(c.signal)));
            ExpectValidDatabase(db);
            // The rest waits for the thrown exceptions, which this case doesn't depend on.
            continue;
        }
        // Each route and kind: user exceptions are logged once (quietly), the
        // others are logged and their box is answered (logged once more).
        std::vector<std::pair<QString, int>> expected;
        // Three routes times three kinds give nine texts. "desk event user" is expected once and
        // "desk event db" twice; over all nine that makes 3 * 1 + 6 * 2 = 15 occurrences.
        for (const char* route : {"message", "event", "command"})
            for (const char* kind : {"user", "db", "std"})
                expected.emplace_back(QStringLiteral("desk %1 %2").arg(QString::fromLatin1(route), QString::fromLatin1(kind)),
                                      kind == std::string_view("user") ? 1 : 2);
        // Reads the log anew on each call and waits for at least the expected counts. The exact
        // counts are compared afterwards, because a text that came too often would otherwise only
        // show as a timeout.
        const auto allThrown = [&] {
            const QString log = ws.ReadLog();
            for (const auto& [text, count] : expected)
                if (log.count(text) < count)
                    return false;
            return true;
        };
        ASSERT_TRUE(zq::apptest::WaitFor(allThrown, 60000)) << ws.ReadLog().toStdString();
        // Signal 0 delivers nothing; the call only tells whether the process is still there.
        EXPECT_EQ(::kill(pid, 0), 0) << "the program runs on";
        const QString log = ws.ReadLog();
        for (const auto& [text, count] : expected)
            EXPECT_EQ(log.count(text), count) << text.toStdString() << ": shown once at most";
        EXPECT_TRUE(log.contains(QStringLiteral("Action ended in command: desk command user")));

        // Sent only after every exception has been handled, so an orderly end here also shows that
        // none of them damaged the way out.
        ASSERT_EQ(::kill(pid, c.signal), 0);
        ASSERT_TRUE(program->waitForFinished(5000)) << ws.ReadLog().toStdString();
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0);
        // The module's phases 4 and 2 must both appear after the signal's line, which shows that
        // the signal takes the same way out as a quit command.
        ExpectInOrder(ws.ReadLog(), {QStringLiteral("Signal %1: shutting down").arg(c.signal), QStringLiteral("Shutting down"),
                                     QStringLiteral("desk fixture phase 4"), QStringLiteral("desk fixture phase 2")});
        ExpectValidDatabase(db);
    }
}

// A script that fails while an unattended run connects (a line that is no
// command) ends the run at once with its exit code.
TEST(AppProgramTest, FailingConnectScriptEndsTheUnattendedRun)
{
    zq::test::ScratchDatabase db;
    Workspace ws(db);
    // The line is split like any other, so its first word "#" is looked up as a command. The quit
    // after it must not be reached, or the run would end with 0 instead of 3.
    const QString script = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("# a comment that is no command"), QStringLiteral("quit")});
    const auto r = RunProgram(ws, BaseArgs(ws, script), QStringLiteral("ok"), true, 60000);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 3) << r.log.toStdString();
    // A second login line would mean that the program had started over after the failure instead
    // of ending.
    EXPECT_EQ(r.log.count(QStringLiteral("Login succesfull")), 1) << r.log.toStdString();
    EXPECT_TRUE(r.log.contains(QStringLiteral("Command '#' does not exist"))) << r.log.toStdString();
}

// zqProfileTool: --help on stdout with code 0; an empty profile password is refused.
TEST(AppProgramTest, ProfileToolHelpAndEmptyPassword)
{
    // The output channels stay separate here, since the test checks that the help goes to one and
    // nothing goes to the other.
    QProcess help;
    help.start(zq::apptest::ProgramDir() + QStringLiteral("zqProfileTool"), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(30000));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(QString::fromLocal8Bit(help.readAllStandardOutput()).startsWith(QStringLiteral("usage: zqProfileTool")));
    EXPECT_TRUE(help.readAllStandardError().isEmpty());

    QTemporaryDir dir;
    const QString pw = dir.filePath(QStringLiteral("pw"));
    QFile f(pw);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The line end doesn't belong to the password, so a file with nothing else in it holds an
    // empty one.
    f.write("\n");
    f.close();
    // With owner-only permissions the emptiness is the only thing left to refuse.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QString file = dir.filePath(QStringLiteral("zqProfile.ini"));
    QProcess tool;
    tool.start(zq::apptest::ProgramDir() + QStringLiteral("zqProfileTool"),
               {QStringLiteral("--file"), file, QStringLiteral("--name"), QStringLiteral("Empty"), QStringLiteral("--db"),
                dir.filePath(QStringLiteral("x.fdb")), QStringLiteral("--user"), QStringLiteral("SYSDBA"),
                QStringLiteral("--config"), dir.filePath(QStringLiteral("c")), QStringLiteral("--temp"),
                dir.filePath(QStringLiteral("t")), QStringLiteral("--password-file"), pw});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(tool.readAllStandardError()).contains(QStringLiteral("must not be empty")));
    // A refused password must leave no profile file behind, not even a partial one.
    EXPECT_FALSE(QFile::exists(file));
}

// zqProfileTool asked on its standard input (as the first run of run.sh asks
// on the terminal): an empty password or two that differ are asked for
// again; the end of the input ends the tool without a profile.
TEST(AppProgramTest, ProfileToolAsksAgainUntilThePasswordIsUsable)
{
    struct Case {
        const char* name;
        QByteArray typed;
        int exitCode;
        const char* says;
    };
    // In the first case the empty line is refused and the next two lines are the password and its
    // repetition. In the second, "secret" and "secreT" differ in one letter's case, so the tool
    // asks for both again. The last two cases reach the end of the input without a usable
    // password.
    const Case cases[] = {
        {"empty, then a password", "\nsecret\nsecret\n", 0, "must not be empty; once more"},
        {"two that differ, then alike", "secret\nsecreT\nsecret\nsecret\n", 0, "The passwords differ, once more"},
        {"only empty lines", "\n\n\n", 1, "no password was given"},
        {"nothing", "", 1, "no password was given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("zqProfile.ini"));
        QProcess tool;
        // No password file is named, and that makes the tool ask. The database file x.fdb is never
        // created; the successful cases show that a profile can be written without it.
        tool.start(zq::apptest::ProgramDir() + QStringLiteral("zqProfileTool"),
                   {QStringLiteral("--file"), file, QStringLiteral("--name"), QStringLiteral("Asked"), QStringLiteral("--db"),
                    dir.filePath(QStringLiteral("x.fdb")), QStringLiteral("--user"), QStringLiteral("SYSDBA"),
                    QStringLiteral("--config"), dir.filePath(QStringLiteral("c")), QStringLiteral("--temp"),
                    dir.filePath(QStringLiteral("t"))});
        ASSERT_TRUE(tool.waitForStarted(30000));
        tool.write(c.typed);
        // Gives the tool the end of its input. Without it the cases that type no usable password
        // would leave the tool waiting for more until the time limit.
        tool.closeWriteChannel();
        ASSERT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), c.exitCode);
        EXPECT_TRUE(QString::fromLocal8Bit(tool.readAllStandardError()).contains(QLatin1String(c.says)));
        // The file must exist exactly when the tool reports success.
        EXPECT_EQ(QFile::exists(file), c.exitCode == 0);
        s_Profile loaded;
        // Loading with "secret" proves that the profile is protected by the password finally
        // accepted, not by one from a rejected attempt.
        if (c.exitCode == 0) {
            EXPECT_TRUE(LoadProfile(file, QStringLiteral("Asked"), QStringLiteral("secret"), loaded));
        }
    }
}

} // namespace

// An unattended run whose start-up script cannot be run at all has nothing
// that would end it: it ends by itself with the connect's exit code, after
// the line that says why, and leaves the database as a quit does. (A run
// takes a few seconds; the limit leaves room for a loaded machine.)
TEST(AppProgramTest, StartScriptThatCannotRunEndsTheUnattendedRun)
{
    zq::test::ScratchDatabase db;
    Workspace ws(db);
    const QString large = ws.Dir() + QStringLiteral("/large.cmd");
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The quit at the front sets a trap: a program that ran only the beginning of the file
        // would end with 0 instead of 3.
        f.write("quit\n" + QByteArray(5 * 1024 * 1024, '/'));
    }
    // Root reads a file of mode 000; a link that points at itself cannot be
    // opened by anyone.
    const QString unreadable = ws.Dir() + QStringLiteral("/unreadable.cmd");
    // The link's target is its own name, so following it never arrives anywhere and the system
    // gives up with an error, for root as well. Other users get a real script whose permissions
    // are all removed.
    if (::geteuid() == 0) {
        ASSERT_TRUE(QFile::link(unreadable, unreadable));
    } else {
        ws.Script(QStringLiteral("unreadable.cmd"), {QStringLiteral("quit")});
        ASSERT_TRUE(QFile::setPermissions(unreadable, {}));
    }
    // A folder can carry a script's name, so the ending .cmd says nothing about whether the path
    // can be run.
    const QString folder = ws.Dir() + QStringLiteral("/folder.cmd");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = ws.Dir() + QStringLiteral("/fifo.cmd");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString missing = ws.Dir() + QStringLiteral("/missing.cmd");
    const QString quit = ws.Script(QStringLiteral("quit.cmd"), {QStringLiteral("quit")});
    const QString startCache = ws.Script(QStringLiteral("autoexec.cmd"), {QStringLiteral("dload libzqStartCache.so")});

    struct Case {
        const char* name;
        QString autoexec;
        QString dbconnect;
        QString logLine;
    };
    // For the unreadable and the missing files the expected text stops after the path, because the
    // reason that follows depends on what went wrong. The last case pairs a missing start-up
    // script with a good connect script: the quit in the second must not save the run.
    const Case cases[] = {
        {"5 MB script", startCache, large, QStringLiteral("Script '%1' is larger than 4194304 bytes: not run").arg(large)},
        {"unreadable file", startCache, unreadable, QStringLiteral("Script '%1' ").arg(unreadable)},
        {"folder", startCache, folder, QStringLiteral("Script '%1' is not a regular file: not run").arg(folder)},
        {"FIFO with no writer", startCache, fifo, QStringLiteral("Script '%1' is not a regular file: not run").arg(fifo)},
        {"device", startCache, QStringLiteral("/dev/zero"), QStringLiteral("Script '/dev/zero' is not a regular file: not run")},
        {"missing file", startCache, missing, QStringLiteral("Script '%1' ").arg(missing)},
        {"missing start-up script", missing, quit, QStringLiteral("Script '%1' ").arg(missing)},
    };
    // All cases share one database, so each run also starts from what the previous one left
    // behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = RunProgram(ws, {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"), ws.Profile().name,
                                       QStringLiteral("-autoexec"), c.autoexec, QStringLiteral("-dbconnect"), c.dbconnect},
                                  QStringLiteral("ok"), true, 30000);
        ASSERT_TRUE(r.finished) << r.log.toStdString();
        EXPECT_EQ(r.exitCode, 3) << r.log.toStdString();
        // Picks the script to blame. In the last case that is the start-up script. In the case
        // before it the start-up script is good, so the connect script is named, which there is
        // the same missing path.
        const QString script = c.autoexec == missing ? missing : c.dbconnect;
        // The program lets go of the database before it says why it ends.
        ExpectInOrder(r.log, {c.logLine, QStringLiteral("Shutting down")});
        EXPECT_TRUE(r.log.contains(QStringLiteral("Script '%1' could not be run").arg(script))) << r.log.toStdString();
        // Checked after every case and not once at the end, so damage is reported under the case
        // that caused it.
        ExpectValidDatabase(db);
    }
}
