// Helpers of the program's tests: the program directory, a scratch profile
// file for a scratch database, scripts and the password file.
#pragma once

#include "host/app/CZqDesk.h"
#include "host/app/Profile.h"

#include "core/AppMessageBox.h"

#include "tests/support/ProgramRun.h"
#include "tests/support/ScratchDatabase.h"

#include <QPainter>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace zq::apptest {

// The whole program in tests (tests/support/ProgramRun.h).
using zq::test::BinaryDir;
using zq::test::EnsureDeskApplication;
using zq::test::ProgramDir;
using zq::test::RunProgram;
using zq::test::RunResult;
using zq::test::ShotDir;
using zq::test::StartProgram;
using zq::test::WaitFor;
using zq::test::Workspace;

// The in-process program's login: the workspace's profile password, typed
// into the dialog at most `maxLogins` times (then cancelled); counted in `logins`.
CZqDesk::LoginRunner WorkspaceLogin(const Workspace& ws, int& logins, int maxLogins);
// The language question answered with the first language; counted in
// `questions` when given.
CZqDesk::LanguageChooser FirstLanguage(int* questions = nullptr);
// The program in process on the workspace's database, as a user starts it:
// logs to the workspace's log, logs in with the workspace's password (once),
// answers the language question, runs `autoexec` as its start-up script.
// Null when it did not start; `logins` counts the login dialogs.
std::unique_ptr<CZqDesk> StartDesk(const Workspace& ws, const QString& autoexec, int& logins);
// The program's log and the messages it showed, for a failing check.
std::string Diagnose(const Workspace& ws, const zq::MessageAnswerer& answers);
// Paints a top-level window into a shot of the main frame at `at`, under a
// plain caption bar as a window manager draws it.
void PaintFloatingWindow(QPainter& painter, QWidget* window, const QPoint& at);

} // namespace zq::apptest
