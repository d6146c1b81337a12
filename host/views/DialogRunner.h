// How the host's dialogs are run: the runner of ui/DialogRunner.h, which the
// modules' dialogs share.
#pragma once

#include "ui/DialogRunner.h"

namespace zq::host::views {

using zq::ui::DialogRunner;
using zq::ui::HasDialogRunner;
using zq::ui::RunDialog;
using zq::ui::SetDialogRunner;

} // namespace zq::host::views
