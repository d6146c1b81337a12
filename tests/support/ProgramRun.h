// The whole program in tests: a folder with a profile file for a scratch
// database, a 0600 password file and scripts (Workspace), and zqDesk run
// offscreen and unattended in it as a separate process (RunProgram).
//
//   zq::test::ScratchDatabase db;
//   zq::test::Workspace ws(db);
//   const QString script = ws.Script("s.cmd", {"flist", "quit"});
//   const auto r = zq::test::RunProgram(ws, {"-pfile", ws.ProfileFile(), "-pname", ws.Profile().name,
//                                            "-dbconnect", script});
//   EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
#pragma once

#include "host/app/Profile.h"

#include "tests/support/BuildPaths.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/WaitFor.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QProcess;

namespace zq::test {

// A folder with a profile file for a database, a 0600 password file and
// scripts; removed with the object.
class Workspace
{
public:
    explicit Workspace(const ScratchDatabase& db, const QString& profileName = QStringLiteral("Test"),
                       const QString& password = QStringLiteral("pa;ss}w#rd"));

    QString Dir() const { return m_dir.path(); }
    QString ProfileFile() const { return m_dir.filePath(QStringLiteral("zqProfile.ini")); }
    QString PasswordFile() const { return m_dir.filePath(QStringLiteral("password")); }
    QString LogFile() const { return m_dir.filePath(QStringLiteral("log.txt")); }
    QString Password() const { return m_password; }
    const s_Profile& Profile() const { return m_profile; }
    // The profile logs in to the database as `user` instead of the scratch
    // database's own login.
    void UseLogin(const QString& user, const QString& password);
    // Writes a script file and returns its path.
    QString Script(const QString& name, const QStringList& lines) const;
    void WritePasswordFile(const QString& password, int mode = 0600) const;
    QString ReadLog() const;

private:
    QTemporaryDir m_dir;
    QString m_password;
    s_Profile m_profile;
};

struct RunResult {
    int exitCode = -1;
    bool finished = false;
    QString log;
    QString output;
};

// The build's start-up script (autoexec.cmd beside zqDesk), which a run
// without -autoexec loads its modules with; empty when it cannot be read.
QString ShippedScript();

// The arguments of a run in the workspace: its profile, the connect script
// and, when given, a start-up script of its own.
QStringList ProgramArgs(const Workspace& ws, const QString& dbconnect, const QString& autoexec = QString());

// Runs zqDesk offscreen with ZQDESK_LOG, ZQDESK_PASSWORD_FILE and
// ZQDESK_ANSWER set (unset when empty) and waits for it to end.
RunResult RunProgram(const Workspace& ws, const QStringList& arguments, const QString& answer = QStringLiteral("ok"),
                     bool withPasswordFile = true, int timeoutMs = 60000);

// Starts zqDesk the same way and returns at once (the caller waits); its
// output goes to output.txt in the workspace.
std::unique_ptr<QProcess> StartProgram(const Workspace& ws, const QStringList& arguments,
                                       const QString& answer = QStringLiteral("ok"), bool withPasswordFile = true);

// The program's own application object (its event delivery catches what an
// event handler throws), made before anything else needs one; offscreen
// unless the environment says otherwise. Lives as long as the test program.
void EnsureDeskApplication(const char* programName);

// build-dir/screenshots/, made when missing, ending with '/'.
QString ShotDir();

} // namespace zq::test
