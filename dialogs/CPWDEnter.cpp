// The password dialogs 4006 and 4007.
#include "dialogs/CPWDEnter.h"

#include "core/AppMessageBox.h"
#include "dialogs/DialogFrame.h"
#include "platform/qtlayer/ControlIds.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int passwordId = 10008;
constexpr int firstId = 10010;
constexpr int confirmId = 10009;

QLineEdit* passwordEdit(QWidget* parent, int id)
{
    // The parent owns the edit and deletes it, so callers keep only a plain pointer that must not
    // outlive the dialog.
    auto* edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    zq::win::setCtrlId(edit, id);
    edit->setMinimumWidth(200);
    return edit;
}

} // namespace

int CPWDEnter::Enter(int allowEmpty)
{
    // The previous password is not put into the edit: it would sit in a
    // widget the user did not ask to see.
    zq::dialogs::DialogFrame dlg(QStringLiteral("Enter password"));
    auto* edit = passwordEdit(&dlg, passwordId);
    dlg.Content()->addWidget(edit);
    dlg.AddButtons(zq::dialogs::OkCancel());
    // The handler refers to local variables, which works because exec() below returns before they
    // go out of scope.
    QObject::connect(dlg.Button(IDOK), &QPushButton::clicked, &dlg, [&] {
        // Returning without accept() keeps the dialog open, so the user can correct the entry.
        if (!edit->text().isEmpty() || allowEmpty) {
            dlg.accept();
            return;
        }
        AppMessageBox(QStringLiteral("Password cannot be empty"), MB_OK);
        edit->setFocus();
    });
    QObject::connect(dlg.Button(IDCANCEL), &QPushButton::clicked, &dlg, &QDialog::reject);
    edit->setFocus();
    // On Cancel the member keeps what an earlier call stored, so callers must check the result
    // before using Get().
    if (dlg.exec() != QDialog::Accepted)
        return 0;
    text = edit->text();
    return 1;
}

int CPWD2Enter::Enter()
{
    zq::dialogs::DialogFrame dlg(prompt.isEmpty() ? QStringLiteral("Enter password") : prompt);
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(10);
    auto* first = passwordEdit(&dlg, firstId);
    auto* confirm = passwordEdit(&dlg, confirmId);
    form->addRow(new QLabel(QStringLiteral("Password"), &dlg), first);
    form->addRow(new QLabel(QStringLiteral("Confirm"), &dlg), confirm);
    dlg.Content()->addLayout(form);
    dlg.AddButtons(zq::dialogs::OkCancel());
    QObject::connect(dlg.Button(IDOK), &QPushButton::clicked, &dlg, [&] {
        // Emptiness is tested first, since two empty edits are equal and would pass the comparison
        // below.
        if (first->text().isEmpty() && !allowEmpty) {
            AppMessageBox(QStringLiteral("Password can't be empty"), MB_OK);
            first->setFocus();
            return;
        }
        // The comparison is exact, including case and blanks. Focus goes to the confirmation
        // because the first entry is kept.
        if (first->text() != confirm->text()) {
            AppMessageBox(QStringLiteral("Passwords differ"), MB_OK);
            confirm->setFocus();
            return;
        }
        dlg.accept();
    });
    QObject::connect(dlg.Button(IDCANCEL), &QPushButton::clicked, &dlg, &QDialog::reject);
    first->setFocus();
    if (dlg.exec() != QDialog::Accepted)
        return 0;
    // Either edit would do here: accept() is reached only when both hold the same text.
    password = first->text();
    return 1;
}
