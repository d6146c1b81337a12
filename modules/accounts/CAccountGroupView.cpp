// CAccountGroupView: the group's controls and columns; its notice is saved
// by the base as the record's default-language text.
#include "modules/accounts/CAccountGroupView.h"

#include "modules/accounts/AccountFormSupport.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace zq::accounts;

// Lays out the form of a group of accounts and maps its name, country and address to the account
// row, while the base loads, saves and handles the notice. TrackChanges comes last in the
// constructor because it connects only controls that already exist. IdAddress has the same number,
// 10014, as the base's IdNextAddress, so ShowAddress and ReadAddress carry the address in
// RESIDENCE_OTHER without any code here.
CAccountGroupView::CAccountGroupView(QWidget* parent)
    : CAccountFormView(parent, u"CAccountGroupView::Save")
{
    setObjectName(QStringLiteral("groupAccountForm"));
    auto* top = new QVBoxLayout(this);
    top->addLayout(BuildGroupLine());
    auto* boxes = new QHBoxLayout;
    auto* about = new QGroupBox(QStringLiteral("About"), this);
    auto* aboutGrid = new QGridLayout(about);
    AddLine(aboutGrid, 0, 0, QStringLiteral("Full name"), IdFullName);
    aboutGrid->setRowStretch(1, 1);
    boxes->addWidget(about, 1);
    auto* residence = new QGroupBox(QStringLiteral("Residence"), this);
    auto* residenceGrid = new QGridLayout(residence);
    AddCountry(residenceGrid, 0, 0);
    AddText(residenceGrid, 1, 0, QStringLiteral("Address"), IdAddress);
    boxes->addWidget(residence, 1);
    top->addLayout(boxes);
    auto* notice = new QGridLayout;
    AddNotice(notice, 0, 0, IdNotice);
    notice->setRowStretch(0, 1);
    top->addLayout(notice, 1);  // the notice takes the remaining room
    TrackChanges();
}

QWidget* CAccountGroupView::FirstControl() const { return zq::win::dlgItem(this, IdFullName); }

void CAccountGroupView::ShowAccount(const s_Account& row)
{
    SetLine(IdFullName, row.NAME);
    ShowAddress(row);
}

bool CAccountGroupView::ReadControls(s_Account& row)
{
    row.NAME = Line(IdFullName);
    // Columns without a control here, such as the street, keep their stored values.
    ReadAddress(row);
    return true;
}
