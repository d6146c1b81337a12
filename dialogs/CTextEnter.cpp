// The text entry dialogs 4001 ("Find text") and 4009 (caller's caption).
#include "dialogs/CTextEnter.h"

#include "core/AppMessageBox.h"
#include "dialogs/DialogFrame.h"
#include "platform/qtlayer/ControlIds.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int editId = 1188;

// Runs the dialog; an empty text with allowEmpty 0 keeps it open silently.
int runTextDialog(const QString& title, const QString& start, int allowEmpty, QString& result)
{
    zq::dialogs::DialogFrame dlg(title);
    auto* edit = new QLineEdit(start, &dlg);
    zq::win::setCtrlId(edit, editId);
    edit->setMinimumWidth(260);
    dlg.content()->addWidget(edit);
    dlg.addButtons(zq::dialogs::okCancel());
    QObject::connect(dlg.button(IDOK), &QPushButton::clicked, &dlg, [&] {
        if (edit->text().isEmpty() && !allowEmpty)
            return;
        dlg.accept();
    });
    QObject::connect(dlg.button(IDCANCEL), &QPushButton::clicked, &dlg, &QDialog::reject);
    edit->selectAll();
    edit->setFocus();
    if (dlg.exec() != QDialog::Accepted)
        return 0;
    result = edit->text();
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
