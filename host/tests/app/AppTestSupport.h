// Helpers of the program's tests: the program directory, a scratch profile
// file for a scratch database, scripts and the password file.
#pragma once

#include "host/app/CZqDesk.h"
#include "host/app/Profile.h"

#include "core/AppMessageBox.h"

#include "tests/support/ProgramRun.h"
#include "tests/support/ScratchDatabase.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace zq::apptest {

// The whole program in tests (tests/support/ProgramRun.h).
using zq::test::BinaryDir;
using zq::test::ProgramDir;
using zq::test::RunProgram;
using zq::test::RunResult;
using zq::test::StartProgram;
using zq::test::Workspace;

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
