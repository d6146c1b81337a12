// CAccountCompanyView: the company's controls and columns.
#include "modules/accounts/CAccountCompanyView.h"

#include "modules/accounts/AccountFormSupport.h"
#include "modules/accounts/AccountsTables.h"

#include "ui/CExtCombo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

using namespace zq::accounts;

namespace {

const CAccountFormView::AccountTextColumn CompanyTexts[] = {
    {CAccountCompanyView::IdFullName, &s_Account::NAME},
    {CAccountCompanyView::IdNameDetail, &s_Account::NAME_DETAIL},
    {CAccountCompanyView::IdCompanyID, &s_Account::COMPANY_ID},
    {CAccountCompanyView::IdTaxID, &s_Account::COMPANY_VATNO},
};

} // namespace

CAccountCompanyView::CAccountCompanyView(QWidget* parent)
    : CAccountFormView(parent, u"CAccountCompanyView::Save")
{
    setObjectName(QStringLiteral("companyAccountForm"));
    QGridLayout* grid = BuildKindForm(QStringLiteral("About"));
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
    TrackChanges();
    connect(m_vatPayer, &QCheckBox::clicked, this, &CAccountCompanyView::MarkChanged);
}

void CAccountCompanyView::FillLists() { FillIndexList(m_legalForm, LegalFormList); }

QWidget* CAccountCompanyView::FirstControl() const { return zq::win::dlgItem(this, IdFullName); }

void CAccountCompanyView::ShowAccount(const s_Account& row)
{
    ShowTexts(row, CompanyTexts);
    ShowAddress(row);
    m_vatPayer->setChecked((row.SET0 & VatPayerBit) != 0);
    SelectKey(m_legalForm, row.COMPANY_FORM);
}

bool CAccountCompanyView::ReadControls(s_Account& row)
{
    ReadTexts(row, CompanyTexts);
    ReadAddress(row);
    row.SET0 = m_vatPayer->isChecked() ? (row.SET0 | VatPayerBit) : (row.SET0 & ~VatPayerBit);
    row.COMPANY_FORM = static_cast<std::int32_t>(m_legalForm->GetSelKey());
    return true;
}
