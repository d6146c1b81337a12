// Helpers of the program's tests: the program directory, a scratch profile
// file for a scratch database, scripts and the password file.
#pragma once

#include "host/app/CZqDesk.h"
#include "host/app/Profile.h"

#include "core/AppMessageBox.h"

#include "tests/support/ScratchDatabase.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace zq::apptest {

// The build's program directory (bin/, ending with '/').
QString ProgramDir();
// The build directory.
QString BinaryDir();

// A folder with a profile file for a database, a 0600 password file and
// scripts; removed with the object.
class Workspace
{
public:
    explicit Workspace(const zq::test::ScratchDatabase& db, const QString& profileName = QStringLiteral("Test"),
                       const QString& password = QStringLiteral("pa;ss}w#rd"));

    QString Dir() const { return m_dir.path(); }
    QString ProfileFile() const { return m_dir.filePath(QStringLiteral("zqProfile.ini")); }
    QString PasswordFile() const { return m_dir.filePath(QStringLiteral("password")); }
    QString LogFile() const { return m_dir.filePath(QStringLiteral("log.txt")); }
    QString Password() const { return m_password; }
    const s_Profile& Profile() const { return m_profile; }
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

// Runs zqDesk offscreen with ZQDESK_LOG, ZQDESK_PASSWORD_FILE and
// ZQDESK_ANSWER set (unset when empty) and waits for it to end.
RunResult RunProgram(const Workspace& ws, const QStringList& arguments, const QString& answer = QStringLiteral("ok"),
                     bool withPasswordFile = true, int timeoutMs = 60000);

// Starts zqDesk the same way and returns at once (the caller waits); its
// output goes to output.txt in the workspace.
std::unique_ptr<QProcess> StartProgram(const Workspace& ws, const QStringList& arguments,
                                       const QString& answer = QStringLiteral("ok"), bool withPasswordFile = true);

// Waits (pumping nothing) until `done` or `ms` passed; polls every 50 ms.
bool WaitFor(const std::function<bool()>& done, int ms);

// Runs the event loop until `done` or `ms` passed.
bool PumpUntil(const std::function<bool()>& done, int ms);

// The in-process program's login: the workspace's profile password, typed
// into the dialog at most `maxLogins` times (then cancelled); counted in `logins`.
CZqDesk::LoginRunner WorkspaceLogin(const Workspace& ws, int& logins, int maxLogins);
// The language question answered with the first language; counted in
// `questions` when given.
CZqDesk::LanguageChooser FirstLanguage(int* questions = nullptr);
// The program's log and the messages it showed, for a failing check.
std::string Diagnose(const Workspace& ws, const zq::MessageAnswerer& answers);
// build-dir/screenshots/, made when missing.
QString ShotDir();

} // namespace zq::apptest
