// How the program's dialogs are run: modally by default; a test (or an
// unattended run) installs a runner that drives the dialog and answers. One
// runner for the host and the modules, which share this library.
#pragma once

#include <QDialog>

#include <functional>

namespace zq::ui {

using DialogRunner = std::function<int(QDialog& dialog)>;

// Runs the dialog (exec() unless a runner is installed); returns its result.
int RunDialog(QDialog& dialog);
void SetDialogRunner(DialogRunner runner);
bool HasDialogRunner();

} // namespace zq::ui
