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

// The page's text columns and their controls.
template <class Row, class Text>
void ForEachMoreText(Row& row, const std::function<void(int, Text&)>& f)
{
    f(CAccountMoreView::IdPhone3, row.CONTACT_PHONE3);
    f(CAccountMoreView::IdMail2, row.CONTACT_MAIL2);
    f(CAccountMoreView::IdMail3, row.CONTACT_MAIL3);
    f(CAccountMoreView::IdUrl2, row.CONTACT_URL2);
    f(CAccountMoreView::IdUrl3, row.CONTACT_URL3);
    f(CAccountMoreView::IdOther, row.CONTACT_OTHER);
    f(CAccountMoreView::IdCompanyID, row.COMPANY_ID);
    f(CAccountMoreView::IdTaxID, row.COMPANY_VATNO);
    f(CAccountMoreView::IdBankAccounts, row.BANK_ACCOUNTS);
}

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

void CAccountMoreView::FillLists() { FillIndexList(m_legalForm, LegalFormList); }

void CAccountMoreView::ShowAccount(const s_Account& row)
{
    ForEachMoreText<const s_Account, const QString>(row, [this](int id, const QString& text) { SetLine(id, text); });
    if (!m_legalForm->SelectItem(row.COMPANY_FORM))
        m_legalForm->setCurrentIndex(-1);
}

bool CAccountMoreView::ReadControls(s_Account& row)
{
    ForEachMoreText<s_Account, QString>(row, [this](int id, QString& text) { text = Line(id); });
    row.COMPANY_FORM = static_cast<std::int32_t>(m_legalForm->GetSelKey());
    return true;
}
