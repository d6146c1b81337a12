// CAccountCompanyView: the company's controls and columns.
#include "modules/accounts/CAccountCompanyView.h"

#include "modules/accounts/AccountFormSupport.h"
#include "modules/accounts/AccountsTables.h"

#include "ui/CExtCombo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace zq::accounts;

CAccountCompanyView::CAccountCompanyView(QWidget* parent)
    : CAccountFormView(parent, u"CAccountCompanyView::Save")
{
    setObjectName(QStringLiteral("companyAccountForm"));
    auto* top = new QVBoxLayout(this);
    top->addLayout(BuildGroupLine());
    auto* columns = new QHBoxLayout;
    top->addLayout(columns, 1);
    auto* about = new QGroupBox(QStringLiteral("About"), this);
    auto* grid = new QGridLayout(about);
    AddLine(grid, 0, 0, QStringLiteral("Full name"), IdFullName);
    AddLine(grid, 1, 0, QStringLiteral("Additional name"), IdNameDetail);
    AddLine(grid, 2, 0, QStringLiteral("Company ID"), IdCompanyID);
    AddLine(grid, 3, 0, QStringLiteral("Tax ID"), IdTaxID);
    m_legalForm = AddCombo(grid, 4, 0, QStringLiteral("Legal form"), IdLegalForm);
    m_vatPayer = AccountControl(new QCheckBox(QStringLiteral("VAT payer"), this), IdVatPayer);
    grid->addWidget(m_vatPayer, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("Logo"), this), 6, 0, Qt::AlignTop);
    AddPicture(grid, 6, 1, 1, IdLogo);
    grid->setRowStretch(7, 1);
    columns->addWidget(about, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(BuildResidence());
    right->addWidget(BuildContact());
    right->addStretch(1);
    columns->addLayout(right, 1);
    TrackChanges();
    connect(m_vatPayer, &QCheckBox::clicked, this, &CAccountCompanyView::MarkChanged);
}

void CAccountCompanyView::FillLists() { FillIndexList(m_legalForm, LegalFormList); }

QWidget* CAccountCompanyView::FirstControl() const { return zq::win::dlgItem(this, IdFullName); }

void CAccountCompanyView::ShowAccount(const s_Account& row)
{
    SetLine(IdFullName, row.NAME);
    SetLine(IdNameDetail, row.NAME_DETAIL);
    SetLine(IdCompanyID, row.COMPANY_ID);
    SetLine(IdTaxID, row.COMPANY_VATNO);
    ShowAddress(row);
    m_vatPayer->setChecked((row.SET0 & VatPayerBit) != 0);
    if (!m_legalForm->SelectItem(row.COMPANY_FORM))
        m_legalForm->setCurrentIndex(-1);
}

bool CAccountCompanyView::ReadControls(s_Account& row)
{
    row.NAME = Line(IdFullName);
    row.NAME_DETAIL = Line(IdNameDetail);
    row.COMPANY_ID = Line(IdCompanyID);
    row.COMPANY_VATNO = Line(IdTaxID);
    ReadAddress(row);
    row.SET0 = m_vatPayer->isChecked() ? (row.SET0 | VatPayerBit) : (row.SET0 & ~VatPayerBit);
    row.COMPANY_FORM = static_cast<std::int32_t>(m_legalForm->GetSelKey());
    return true;
}
