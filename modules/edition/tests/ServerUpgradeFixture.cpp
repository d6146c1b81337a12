// The server upgrade tests' database and the ways the tests reach it.
#include "ServerUpgradeFixture.h"

#include "ServerLogins.h"

#include "core/AppMessageBox.h"
#include "core/CZQException.h"
#include "core/TerminationSignals.h"
#include "core/db/CDBException.h"
#include "core/db/DatabaseShut.h"
#include "core/db/TransactionScope.h"
#include "facade/RecordVersion.h"
#include "facade/SchemaLevel.h"
#include "host/recordops/RecordDeletion.h"
#include "moduletables/CDAOTabNote.h"
#include "platform/fbcreate/FbDatabaseCreator.h"

#include <QApplication>
#include <QProcess>
#include <QRandomGenerator>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <ibase.h>

namespace zq::upgradetest {

using zq::fb::FbSession;
using zq::fb::Target;

// The schema that MakeOlderDatabase builds from. SetUp expects its highest SCHEMA_STEP to be 11,
// so pointing this at another fixture means changing that check too.
std::filesystem::path OldSchema() { return zq::test::sourceDir() / "tests/schema/fixtures/schema-5fb1c49"; }

std::string Random(const char* prefix)
{
    // bounded leaves out its upper end, so the number runs from 100000 to 999998 and always has
    // six digits: "pw" may become "pw482913". Logins belong to the whole server, so a fixed name
    // could collide with one left by another run.
    return prefix + std::to_string(QRandomGenerator::global()->bounded(100000, 999999));
}

// A fingerprint of the database for comparing two states: procedures and triggers as name and
// source hash, then grants, then the schema steps. Each query sorts its rows and the queries run
// in a fixed order, so equal schemas give equal vectors.
std::vector<std::string> Schema(FbSession& s)
{
    std::vector<std::string> all;
    for (const char* q :
         {"SELECT TRIM(RDB$PROCEDURE_NAME) || ':' || HASH(RDB$PROCEDURE_SOURCE) FROM RDB$PROCEDURES ORDER BY 1",
          "SELECT TRIM(RDB$TRIGGER_NAME) || ':' || HASH(RDB$TRIGGER_SOURCE) || ':' || RDB$TRIGGER_INACTIVE FROM "
          "RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1",
          "SELECT DISTINCT TRIM(RDB$PRIVILEGE) || ' ' || TRIM(RDB$RELATION_NAME) || ' ' || TRIM(RDB$USER) FROM "
          "RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME NOT STARTING WITH 'RDB$' AND RDB$RELATION_NAME NOT STARTING "
          "WITH 'MON$' AND RDB$RELATION_NAME NOT STARTING WITH 'SEC$' ORDER BY 1",
          "SELECT STEP || ' ' || TRIM(SCRIPT) FROM SCHEMA_STEP ORDER BY STEP"})
        for (std::string& row : s.queryColumn(q))
            all.push_back(std::move(row));
    return all;
}

int OtherConnections(FbSession& session)
{
    // Leaves out the asking session and the server's own attachments; a null system flag counts as
    // a user's. Firebird shows an ordinary login only its own attachments, so the session needs
    // administrator rights to count everyone's.
    return std::stoi(session.queryValue("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                        "CURRENT_CONNECTION AND COALESCE(MON$SYSTEM_FLAG, 0) = 0"));
}

void MakeOlderDatabase(const Target& sysdba, const Target& owner)
{
    zq::fb::CreateOptions options;
    options.adminName = owner.user;
    options.adminPassword = owner.password;
    options.countriesFile.clear();
    zq::fb::createDatabase(sysdba, OldSchema(), options);
}

zq::fb::FbSession AttachWhenFree(const zq::fb::Target& who) { return zq::test::attachWhenFree(who); }

// Copies the current schema into dir and ends one script with an insert into a table that doesn't
// exist. The script's own statements stay in front, so the failure comes after they have run. dir
// must not already hold a copy, because the recursive copy throws on existing files.
std::filesystem::path BrokenSchema(const std::filesystem::path& dir, const std::string& script)
{
    const std::filesystem::path copy = dir / "schema";
    std::filesystem::create_directories(dir);
    std::filesystem::copy(zq::test::schemaDir(), copy, std::filesystem::copy_options::recursive);
    // Read before the next line opens the same file, since opening with trunc empties it.
    const std::string text = zq::test::readFile(copy / script);
    std::ofstream(copy / script, std::ios::trunc) << text << "\nINSERT INTO NO_SUCH_TABLE (ID) VALUES (1);\n";
    return copy;
}

// Adds, saves and deletes a note through the program's own classes. Returns an empty string when
// all three work, otherwise the reason for the first that didn't. Only CDBException is turned into
// text; other exceptions reach the caller.
std::string KimWorks(CDynDatabase& f)
{
    zq::MessageAnswerer quiet;
    try {
        auto* notes = f.m_tableList.Get<CDAOTabNote>(daoNOTE);
        s_Note note;
        note.SUBJECT = QStringLiteral("after the upgrade");
        {
            // Each write has its own scope and is committed before the next step, so the later
            // steps work on stored data. A failed Add returns without reaching Commit.
            zq::db::TransactionScope transaction(f.m_database);
            if (notes->Add(f.m_database, &note, 0, 1) != 0)
                return "the new note was not stored: " + quiet.LastText().toStdString();
            transaction.Commit();
        }
        {
            const zq::facade::RecordVersion read = zq::facade::ReadRecordVersion(f.m_database, note.REG_ID);
            // The guard holds the version token just read. It is declared before the transaction,
            // so it is still there when the save commits and goes only after the transaction does.
            const zq::facade::RecordVersionGuard guard(f.m_database, note.REG_ID, read.token);
            zq::db::TransactionScope transaction(f.m_database);
            // The copy carries the REG_ID that the first Add filled in, which makes the second Add
            // a save of the same note.
            s_Note saved = note;
            saved.SUBJECT = QStringLiteral("saved");
            if (notes->Add(f.m_database, &saved, 0, 1) != 0)
                return "the save was not stored: " + quiet.LastText().toStdString();
            transaction.Commit();
        }
        s_Registration reg;
        if (f.rID2RElem(note.REG_ID, reg, false) != 1)
            return "the note has no registration";
        zq::db::TransactionScope transaction(f.m_database);
        zq::host::recordops::RemoveFromDatabase(f, reg);
        transaction.Commit();
        // The deletion is judged by the lowest bit of TYPE in a row that is still there: a TYPE of
        // 5 gives 1 and passes, a 4 gives 0 and fails.
        return f.m_database.SQL(QStringLiteral("SELECT BIN_AND(\"TYPE\", 1) FROM REGISTRATION WHERE ID = %1")
                                    .arg(note.REG_ID),
                                true)
                   == 1
            ? std::string()
            : "the note was not deleted";
    } catch (const CDBException& e) {
        return e.GetMessage().toStdString();
    }
}

// Starts zqCreateDb and returns once it runs, without waiting for its end, so a test can act while
// the upgrade is under way. The password file sits in a member directory because the program may
// read it after the constructor returns.
UpgradeCommand::UpgradeCommand(const Target& who)
    : m_secrets(std::filesystem::temp_directory_path(), "zqupgradecmd"), m_process(std::make_unique<QProcess>())
{
    const std::filesystem::path password = m_secrets.path() / "password";
    std::ofstream(password) << who.password << '\n';
    ::chmod(password.c_str(), 0600);
    // A child inherits its parent's blocked signals, so this has to come before start for Signal
    // to have its effect.
    zq::UnblockSignalsInChild(*m_process);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // With ZQ_BINARY_DIR set to /build the program is /build/bin/zqCreateDb; unset, it is
    // ./bin/zqCreateDb.
    const char* bin = std::getenv("ZQ_BINARY_DIR");
    m_process->start(QString::fromStdString((std::filesystem::path(bin ? bin : ".") / "bin" / "zqCreateDb").string()),
                     {QStringLiteral("--upgrade"), QStringLiteral("--admin"), QString::fromStdString(who.user),
                      QStringLiteral("--password-file"), QString::fromStdString(password.string()),
                      QString::fromStdString(who.database)});
    m_started = m_process->waitForStarted(10000);
}

UpgradeCommand::~UpgradeCommand()
{
    // Destroying a running QProcess kills it, so an upgrade nobody waited for gets up to five
    // minutes to finish first.
    if (m_started && !m_ended)
        End(std::chrono::seconds(300));
}

pid_t UpgradeCommand::Pid() const { return static_cast<pid_t>(m_process->processId()); }

void UpgradeCommand::Signal(int signalNumber) const
{
    // QProcess gives 0 as the id of a process that has ended, and kill with 0 signals the caller's
    // whole process group, the tests included.
    if (m_started && !m_ended)
        ::kill(Pid(), signalNumber);
}

// The first call waits, kills the program if it passes the limit, and keeps its output and exit
// code. Later calls return at once, so only the first tells whether the limit was met.
bool UpgradeCommand::End(std::chrono::seconds limit)
{
    if (!m_started)
        return false;
    if (m_ended)
        return true;
    m_ended = true;
    const bool ended = m_process->waitForFinished(static_cast<int>(limit.count() * 1000));
    if (!ended) {
        m_process->kill();
        m_process->waitForFinished();
    }
    m_said = m_process->readAll().toStdString() + (ended ? "" : "[did not end within its limit]");
    // -1 stands for a program that was killed, died from a signal or ran out of time; otherwise
    // this is its own exit code.
    m_code = ended && m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
    return ended;
}

// Tries to connect as the program does and returns the refusal's text, or an empty string if the
// login was let in.
std::string ProgramRefused(const std::string& database, const std::string& login, const std::string& password,
                           ProgramChecks checks)
{
    CDynDatabase program(CExtDatabase::Firebird);
    try {
        program.Connect(QString::fromStdString(zq::test::odbcConnectString(database, login, password)));
        // The schema level is checked first, so its message is the one returned when both checks
        // would refuse.
        if (checks == ProgramChecks::AsAtItsStart) {
            zq::facade::CheckSchemaLevel(program.m_database);
            zq::db::RefuseDatabaseShutToOne(program.m_database);
        }
        return {};
    } catch (const CDBException& e) {
        return e.m_strError.toStdString();
    } catch (const CZQException& e) {
        return e.GetMessage().toStdString();
    }
}

void ServerUpgrade::SetUpTestSuite()
{
    // QApplication keeps references to argc and argv, so they must live as long as it does, hence
    // static.
    static int argc = 1;
    static char name[] = "serverupgrade";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

void ServerUpgrade::SetUp()
{
    ZQ_REQUIRE_SERVER();
    // The server process creates the database file here, not the test, so the directory has to be
    // open to other accounts.
    m_dir.emplace("/var/tmp/zqdesk-fb", "zqupgrade", zq::test::TempDir::Access::Everyone);
    m_database = "localhost:" + (m_dir->path() / "old.fdb").string();
    m_sysdba = Target{m_database, "SYSDBA", zq::test::serverAdminPassword()};
    // The apostrophe in the password means that a statement quoting it must double it.
    m_admin = Target{m_database, Random("ZQCHIEF"), Random("Pw'")};
    MakeOlderDatabase(m_sysdba, m_admin);
    // Set only after the creation returned, so TearDown doesn't try to drop a login that was never
    // made.
    m_adminMade = true;
    ASSERT_EQ(Admin().queryValue("SELECT MAX(STEP) FROM SCHEMA_STEP"), "11");

    m_password = QString::fromStdString(Random("pw"));
    zq::editiontest::ServerLogins logins(m_admin);
    m_kim = logins.MakeLogin(QStringLiteral("ZQKIM"), m_password);
    logins.Leave();
    Admin().execute("INSERT INTO AUSER (NAME, \"TYPE\", ABASE, UMASK) VALUES ('" + m_kim.toStdString() + "', 0, 1, 1)");
}

void ServerUpgrade::TearDown()
{
    // Firebird won't drop a database that others are attached to, so Kim's connection goes first.
    m_kimProgram.reset();
    if (!m_dir)
        return;
    try {
        auto s = FbSession::attach(m_sysdba);
        // Logins live in the server's security database and would outlast this one. Names still
        // empty were never made.
        for (const QString& login : {m_kim, m_second})
            if (!login.isEmpty())
                s.executeLoginStatement("DROP USER \"" + login.toStdString() + "\"", "removing the test's login");
        if (m_adminMade)
            s.executeLoginStatement("DROP USER \"" + m_admin.user + "\"", "removing the test's login");
        s.dropDatabase();
    } catch (const zq::fb::FbError& e) {
        ADD_FAILURE() << "cleaning up: " << e.what();
    }
}

// Connects on the first call and returns the same connection afterwards, so one opened before an
// upgrade is still the one used after it. The fixture owns it until TearDown.
CDynDatabase* ServerUpgrade::KimsProgram()
{
    if (!m_kimProgram) {
        zq::editiontest::ServerLogins logins(m_admin);
        m_kimProgram = logins.Connect(m_kim, m_password);
        logins.Leave();
    }
    return m_kimProgram.get();
}

Target ServerUpgrade::Kim() const { return Target{m_database, m_kim.toStdString(), m_password.toStdString()}; }

std::string ServerUpgrade::KimsProgramRefused(ProgramChecks checks) const
{
    return ProgramRefused(m_database, m_kim.toStdString(), m_password.toStdString(), checks);
}

std::string ServerUpgrade::AdminsProgramRefused(ProgramChecks checks) const
{
    return ProgramRefused(m_database, m_admin.user, m_admin.password, checks);
}

// Returns an empty string on success, otherwise the error's text. report may be null and is
// written only when the upgrade succeeded.
std::string ServerUpgrade::Upgrade(const Target& who, const std::filesystem::path& schema, zq::fb::UpgradeReport* report,
                                   const zq::fb::UpgradeHooks& hooks)
{
    try {
        const zq::fb::UpgradeReport r = zq::fb::upgradeDatabase(who, schema, hooks);
        if (report)
            *report = r;
        return {};
    } catch (const zq::fb::FbError& e) {
        return e.what();
    }
}

Target ServerUpgrade::SecondAdministrator()
{
    zq::editiontest::ServerLogins logins(m_admin);
    // TearDown drops the one name kept here, so call this once per test.
    m_second = logins.MakeAdministrator(QStringLiteral("ZQBOSS"), m_password);
    logins.Leave();
    return Target{m_database, m_second.toStdString(), m_password.toStdString()};
}

// A restored database belongs to the login that restored it, so afterwards SYSDBA owns it instead
// of the administrator who was named at its creation. Replacing the file needs it free of other
// connections.
void ServerUpgrade::RestoreAsSysdba()
{
    const QString backup = QString::fromStdString((m_dir->path() / "old.fbk").string());
    const QString database = QString::fromStdString(m_database);
    EXPECT_EQ(Tool(QStringLiteral("gbak"), m_sysdba, {QStringLiteral("-b"), database, backup}), "");
    EXPECT_EQ(Tool(QStringLiteral("gbak"), m_sysdba, {QStringLiteral("-rep"), backup, database}), "");
    std::filesystem::remove(backup.toStdString());
}

// Runs a Firebird tool with the login's options added after the given arguments. Returns an empty
// string only for a normal exit with code 0; otherwise the text starts with the program's name.
std::string ServerUpgrade::Tool(const QString& program, const Target& who, const QStringList& arguments) const
{
    // The password from a file only its owner reads, never on the command line.
    zq::test::TempDir secrets(std::filesystem::temp_directory_path(), "zqtool");
    const std::filesystem::path password = secrets.path() / "password";
    std::ofstream(password) << who.password << '\n';
    ::chmod(password.c_str(), 0600);
    QProcess tool;
    zq::UnblockSignalsInChild(tool);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments + QStringList{QStringLiteral("-user"), QString::fromStdString(who.user),
                                                QStringLiteral("-fetch_password"),
                                                QString::fromStdString(password.string())});
    if (!tool.waitForStarted(10000))
        return program.toStdString() + " did not start (package firebird3.0-utils): " + tool.errorString().toStdString();
    if (!tool.waitForFinished(300000)) {
        tool.kill();
        tool.waitForFinished();
        return program.toStdString() + " did not end";
    }
    const std::string output = tool.readAll().toStdString();
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0 ? std::string()
                                                                             : program.toStdString() + ": " + output;
}

} // namespace zq::upgradetest
