// CAccountMoreView: the page's controls and columns.
#include "modules/accounts/CAccountMoreView.h"

#include "modules/accounts/AccountsTables.h"

#include "ui/CExtCombo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace zq::accounts;

namespace {

// Builds the page of further contacts and business data and moves its values between the controls
// and an s_Account row. This table pairs the control ids with the row's text members and serves
// both ShowAccount and ReadControls, so a text column entered here is shown and saved by the same
// entry. The legal form goes beside it, as a list key instead of text. The notice is placed by
// AddNotice and is touched by neither method.
const CAccountFormView::AccountTextColumn MoreTexts[] = {
    {CAccountMoreView::IdPhone3, &s_Account::CONTACT_PHONE3},   {CAccountMoreView::IdMail2, &s_Account::CONTACT_MAIL2},
    {CAccountMoreView::IdMail3, &s_Account::CONTACT_MAIL3},     {CAccountMoreView::IdUrl2, &s_Account::CONTACT_URL2},
    {CAccountMoreView::IdUrl3, &s_Account::CONTACT_URL3},       {CAccountMoreView::IdOther, &s_Account::CONTACT_OTHER},
    {CAccountMoreView::IdCompanyID, &s_Account::COMPANY_ID},    {CAccountMoreView::IdTaxID, &s_Account::COMPANY_VATNO},
    {CAccountMoreView::IdBankAccounts, &s_Account::BANK_ACCOUNTS},
};

} // namespace

CAccountMoreView::CAccountMoreView(QWidget* parent)
    : CAccountFormView(parent, u"CAccountMoreView::Save")
{
    setObjectName(QStringLiteral("moreAccountPage"));
    auto* top = new QVBoxLayout(this);
    auto* boxes = new QHBoxLayout;
    auto* contacts = new QGroupBox(QStringLiteral("More contacts"), this);
    auto* contactGrid = new QGridLayout(contacts);
    AddLine(contactGrid, 0, 0, QStringLiteral("Phone alternative"), IdPhone3);
    AddLine(contactGrid, 1, 0, QStringLiteral("E-Mail 2"), IdMail2);
    AddLine(contactGrid, 2, 0, QStringLiteral("E-Mail 3"), IdMail3);
    AddLine(contactGrid, 3, 0, QStringLiteral("Www 2"), IdUrl2);
    AddLine(contactGrid, 4, 0, QStringLiteral("Www 3"), IdUrl3);
    AddText(contactGrid, 5, 0, QStringLiteral("Other"), IdOther);
    boxes->addWidget(contacts, 1);
    auto* business = new QGroupBox(QStringLiteral("Business information"), this);
    auto* businessGrid = new QGridLayout(business);
    AddLine(businessGrid, 0, 0, QStringLiteral("Company ID"), IdCompanyID);
    AddLine(businessGrid, 1, 0, QStringLiteral("Tax ID"), IdTaxID);
    m_legalForm = AddCombo(businessGrid, 2, 0, QStringLiteral("Legal form"), IdLegalForm);
    // The one text field here that is given its own length, as its column is wider than the
    // others.
    AddText(businessGrid, 3, 0, QStringLiteral("Bank accounts"), IdBankAccounts, BankAccountsLength);
    boxes->addWidget(business, 1);
    top->addLayout(boxes);
    auto* notice = new QGridLayout;
    AddNotice(notice, 0, 0, IdNotice);
    notice->setRowStretch(0, 1);
    notice->setColumnStretch(1, 1);
    top->addLayout(notice, 1);  // stretched to the right and bottom edges
    TrackChanges();
}

// The keys filled in here are what ShowAccount selects by and ReadControls stores in COMPANY_FORM.
void CAccountMoreView::FillLists() { FillIndexList(m_legalForm, LegalFormList); }

void CAccountMoreView::ShowAccount(const s_Account& row)
{
    ShowTexts(row, MoreTexts);
    SelectKey(m_legalForm, row.COMPANY_FORM);
}

bool CAccountMoreView::ReadControls(s_Account& row)
{
    ReadTexts(row, MoreTexts);
    // The cast narrows the key to the 32 bits of the column, so the list's keys have to fit in
    // them.
    row.COMPANY_FORM = static_cast<std::int32_t>(m_legalForm->GetSelKey());
    // No control on this page can refuse its value, unlike the birth date of the person form.
    return true;
}
