// The two-option dialog 4100.
#include "dialogs/CSelectFrom2.h"

#include "core/AppMessageBox.h"
#include "dialogs/DialogFrame.h"
#include "platform/qtlayer/ControlIds.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

// Asks the user to pick one of two radio buttons in a modal DialogFrame and turns the checked
// button into the result. The push buttons only end the dialog: the choice is read after exec
// returns, and only when OK ended it, so a choice made before Cancel is dropped.
int CSelectFrom2::Select(const QString& caption, const QString& prompt, const QString& option1,
                         const QString& option2, QWidget* parent)
{
    zq::dialogs::DialogFrame dlg(caption, parent);
    auto* label = new QLabel(prompt, &dlg);
    label->setWordWrap(true);
    zq::win::setCtrlId(label, -1);
    auto* first = new QRadioButton(option1, &dlg);
    auto* second = new QRadioButton(option2, &dlg);
    zq::win::setCtrlId(first, 1022);
    zq::win::setCtrlId(second, 1731);
    // The group's ids 0 and 1 are the return values of the two options, apart from their control
    // ids 1022 and 1731.
    QButtonGroup group;
    group.addButton(first, 0);
    group.addButton(second, 1);
    first->setChecked(true);
    dlg.Content()->addWidget(label);
    dlg.Content()->addSpacing(4);
    dlg.Content()->addWidget(first);
    dlg.Content()->addWidget(second);
    label->setMinimumWidth(300);
    dlg.AddButtons(zq::dialogs::OkCancel());
    QObject::connect(dlg.Button(IDOK), &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(dlg.Button(IDCANCEL), &QPushButton::clicked, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return -1;
    return group.checkedId() == 1 ? 1 : 0;
}
