// How the host's dialogs are run: modally by default; a test (or an
// unattended run) installs a runner that drives the dialog and answers.
#pragma once

#include <QDialog>

#include <functional>

namespace zq::host::views {

using DialogRunner = std::function<int(QDialog& dialog)>;

// Runs the dialog (exec() unless a runner is installed); returns its result.
int RunDialog(QDialog& dialog);
void SetDialogRunner(DialogRunner runner);
bool HasDialogRunner();

} // namespace zq::host::views
