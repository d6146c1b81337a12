// The dialog runner of the host's dialogs.
#include "host/views/DialogRunner.h"

namespace zq::host::views {

namespace {
DialogRunner& Runner()
{
    static DialogRunner runner;
    return runner;
}
} // namespace

int RunDialog(QDialog& dialog)
{
    if (Runner())
        return Runner()(dialog);
    return dialog.exec();
}

void SetDialogRunner(DialogRunner runner)
{
    Runner() = std::move(runner);
}

bool HasDialogRunner()
{
    return static_cast<bool>(Runner());
}

} // namespace zq::host::views
