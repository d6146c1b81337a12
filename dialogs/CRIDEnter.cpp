// The RID entry dialog 4004: digits only, up to 19 of them.
#include "dialogs/CRIDEnter.h"

#include "core/AppMessageBox.h"
#include "dialogs/DialogFrame.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

constexpr int kRidEditId = 1177;

bool allDigits(const QString& s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

int CRIDEnter::Enter(const QString& start, int allowEmpty)
{
    const auto accept = [allowEmpty](QLineEdit& edit) {
        const QString t = edit.text();
        if (t.size() > MaxDigits) {
            AppMessageBox(QStringLiteral("Enter no more than %1 characters.").arg(MaxDigits), MB_OK | MB_ICONEXCLAMATION);
            edit.setFocus();
            return false;
        }
        if (!allDigits(t)) {
            AppMessageBox(QStringLiteral("A RID consists of digits only."), MB_OK | MB_ICONEXCLAMATION);
            edit.setFocus();
            return false;
        }
        return !t.isEmpty() || allowEmpty;
    };
    // No length limit on the edit itself: a longer starting text stays visible
    // and is refused on OK instead of being cut silently.
    const auto digitsOnly = [](QLineEdit& edit) {
        edit.setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,19}")), &edit));
    };
    const auto entered = zq::dialogs::RunLineEdit(QStringLiteral("Find RID"), start, kRidEditId, 200, accept, digitsOnly);
    if (!entered)
        return 0;
    text = *entered;
    return 1;
}
