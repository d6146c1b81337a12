// The text entry dialogs 4001 ("Find text") and 4009 (caller's caption).
#include "dialogs/CTextEnter.h"

#include "dialogs/DialogFrame.h"

#include <QLineEdit>

namespace {

constexpr int kTextEditId = 1188;

// Runs the dialog; an empty text with allowEmpty 0 keeps it open silently.
int runTextDialog(const QString& title, const QString& start, int allowEmpty, QString& result)
{
    const auto entered = zq::dialogs::RunLineEdit(title, start, kTextEditId, 260, [allowEmpty](QLineEdit& edit) {
        return !edit.text().isEmpty() || allowEmpty;
    });
    if (!entered)
        return 0;
    result = *entered;
    return 1;
}

} // namespace

int CTextEnter::Enter(const QString&, int allowEmpty)
{
    return runTextDialog(QStringLiteral("Find text"), text, allowEmpty, text);
}

int CTextEnter2::Enter(const QString& start, const QString& caption, int allowEmpty)
{
    return runTextDialog(caption, start, allowEmpty, text);
}
