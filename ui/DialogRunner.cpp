// The dialog runner of the program's dialogs.
#include "ui/DialogRunner.h"

namespace zq::ui {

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

} // namespace zq::ui
