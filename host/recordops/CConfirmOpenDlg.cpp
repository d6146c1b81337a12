// "Confirm operation".
#include "host/recordops/CConfirmOpenDlg.h"

#include "host/views/DialogRunner.h"

#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/Fonts.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Asks whether to open a whole selection or just its active record. The caller sets `count` and
// `choice`, DoModal has OnInitDialog carry them into the controls and runs the dialog, and OnOK
// stores the answer in `choice` before it closes. Cancel goes straight to reject and leaves
// `choice` as it was.
CConfirmOpenDlg::CConfirmOpenDlg(QWidget* parentWidget) : QDialog(parentWidget)
{
    setWindowTitle(QStringLiteral("Confirm operation"));
    setFont(zq::win::dialogFont(8));
    auto* layout = new QVBoxLayout(this);
    // The template text is the format of the question.
    question = new QLabel(QStringLiteral("Open all %i records ?"), this);
    openAll = new QRadioButton(QStringLiteral("Yes, open all records"), this);
    zq::win::setCtrlId(openAll, 1022);
    activeOnly = new QRadioButton(QStringLiteral("Open the active record only"), this);
    zq::win::setCtrlId(activeOnly, 1731);
    // The group lets one button at a time be checked. Its numbers match the values of `choice`,
    // though OnOK asks the button itself.
    auto* group = new QButtonGroup(this);
    group->addButton(openAll, 0);
    group->addButton(activeOnly, 1);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    zq::win::setCtrlId(ok, 1);
    // Enter confirms the preset answer.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    zq::win::setCtrlId(cancel, 2);
    connect(ok, &QPushButton::clicked, this, &CConfirmOpenDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addWidget(question);
    layout->addWidget(openAll);
    layout->addWidget(activeOnly);
    layout->addLayout(buttons);
}

int CConfirmOpenDlg::DoModal()
{
    OnInitDialog();
    return zq::host::views::RunDialog(*this);
}

void CConfirmOpenDlg::OnInitDialog()
{
    // Any `choice` other than 0 preselects the active record only, and OnOK brings it back to
    // exactly 0 or 1.
    openAll->setChecked(choice == 0);
    activeOnly->setChecked(choice != 0);
    // The "%i" of the template text takes the count.
    question->setText(question->text().replace(QStringLiteral("%i"), QString::number(count)));
}

void CConfirmOpenDlg::OnOK()
{
    choice = activeOnly->isChecked() ? 1 : 0;
    accept();
}
