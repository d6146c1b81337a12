// CAccountEmployeeView: the two controls of the page.
#include "modules/accounts/CAccountEmployeeView.h"

#include "modules/accounts/AccountFormSupport.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using namespace zq::accounts;

CAccountEmployeeView::CAccountEmployeeView(QWidget* parent)
    : CRecordFormView(parent)
{
    setObjectName(QStringLiteral("employeeAccountPage"));
    auto* grid = new QGridLayout(this);
    // The button has no action yet; the page only shows it.
    grid->addWidget(AccountControl(new QPushButton(QStringLiteral("&User"), this), IdUser), 0, 0);
    grid->addWidget(AccountControl(new QLabel(QStringLiteral("Static"), this), IdText), 0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
}

void CAccountEmployeeView::Reload()
{
    CRecordFormView::Reload();
    SetModified(0, true, true);
}

void CAccountEmployeeView::Save() { SetModified(0, true, true); }
