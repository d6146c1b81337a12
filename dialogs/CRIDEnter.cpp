// The RID entry dialog 4004: digits only, up to 19 of them.
#include "dialogs/CRIDEnter.h"

#include "core/AppMessageBox.h"
#include "dialogs/DialogFrame.h"
#include "platform/qtlayer/ControlIds.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

constexpr int editId = 1177;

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
    zq::dialogs::DialogFrame dlg(QStringLiteral("Find RID"));
    // No length limit on the edit itself: a longer starting text stays visible
    // and is refused on OK instead of being cut silently.
    auto* edit = new QLineEdit(start, &dlg);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,19}")), edit));
    zq::win::setCtrlId(edit, editId);
    edit->setMinimumWidth(200);
    dlg.content()->addWidget(edit);
    dlg.addButtons(zq::dialogs::okCancel());
    QObject::connect(dlg.button(IDOK), &QPushButton::clicked, &dlg, [&] {
        const QString t = edit->text();
        if (t.size() > MaxDigits) {
            AppMessageBox(QStringLiteral("Enter no more than %1 characters.").arg(MaxDigits), MB_OK | MB_ICONEXCLAMATION);
            edit->setFocus();
            return;
        }
        if (!allDigits(t)) {
            AppMessageBox(QStringLiteral("A RID consists of digits only."), MB_OK | MB_ICONEXCLAMATION);
            edit->setFocus();
            return;
        }
        if (t.isEmpty() && !allowEmpty)
            return;
        dlg.accept();
    });
    QObject::connect(dlg.button(IDCANCEL), &QPushButton::clicked, &dlg, &QDialog::reject);
    edit->selectAll();
    edit->setFocus();
    if (dlg.exec() != QDialog::Accepted)
        return 0;
    text = edit->text();
    return 1;
}
