// CAccountPersonView: the person's controls, the composed full name and the
// person's columns.
#include "modules/accounts/CAccountPersonView.h"

#include "modules/accounts/AccountFormSupport.h"
#include "modules/accounts/AccountsTables.h"

#include "ui/CDateEdit.h"
#include "ui/CExtCombo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace zq::accounts;

namespace {

// Builds the form of a person and carries its values to and from an s_Account row. Plain texts go
// both ways through this table; dates, lists and the address have their own calls, and sex and the
// "=" box are single bits of SET0. While "=" is checked, edits of the titles and names run through
// ComposeFullName into the full-name edit, and ReadControls then stores that text as NAME.
const CAccountFormView::AccountTextColumn PersonTexts[] = {
    {CAccountPersonView::IdFullName, &s_Account::NAME},     {CAccountPersonView::IdTitleBefore, &s_Account::TITLE_BEFORE},
    {CAccountPersonView::IdTitleAfter, &s_Account::TITLE_AFTER}, {CAccountPersonView::IdPrename, &s_Account::PRENAME},
    {CAccountPersonView::IdLastname, &s_Account::LASTNAME}, {CAccountPersonView::IdBirthname, &s_Account::BIRTHNAME},
};

} // namespace

CAccountPersonView::CAccountPersonView(QWidget* parent)
    : CAccountFormView(parent, u"CAccountPersonView::Save")
{
    setObjectName(QStringLiteral("personAccountForm"));
    QGridLayout* g = BuildKindForm(QStringLiteral("Personal informations"));
    m_fullName = AddLine(g, 0, 0, QStringLiteral("Full name"), IdFullName);
    m_compose = AccountControl(new QCheckBox(QStringLiteral("="), this), IdCompose);
    g->addWidget(m_compose, 0, 2);
    AddLine(g, 1, 0, QStringLiteral("Academic title"), IdTitleBefore);
    g->addWidget(new QLabel(QStringLiteral("(before name)"), this), 1, 2);
    AddLine(g, 2, 0, QStringLiteral("(after name)"), IdTitleAfter);
    AddLine(g, 3, 0, QStringLiteral("First name"), IdPrename);
    AddLine(g, 4, 0, QStringLiteral("Last name"), IdLastname);
    AddLine(g, 5, 0, QStringLiteral("Birthname"), IdBirthname);
    m_birthDate = AccountControl(new CDateEdit(this), IdBirthDate);
    m_birthDate->SetFieldName(QStringLiteral("Date of birth"));
    g->addWidget(new QLabel(QStringLiteral("Date of birth"), this), 6, 0);
    g->addWidget(m_birthDate, 6, 1);
    m_citizenship = AddCombo(g, 7, 0, QStringLiteral("Citizenship"), IdCitizenship);
    auto* sex = new QHBoxLayout;
    // Radio buttons under one parent exclude each other, so ShowAccount only has to check one of
    // the two.
    m_male = AccountControl(new QRadioButton(QStringLiteral("&Male"), this), IdMale);
    m_female = AccountControl(new QRadioButton(QStringLiteral("&Female"), this), IdFemale);
    sex->addWidget(m_male);
    sex->addWidget(m_female);
    sex->addStretch(1);
    g->addWidget(new QLabel(QStringLiteral("Sex"), this), 8, 0);
    g->addLayout(sex, 8, 1);
    m_marital = AddCombo(g, 9, 0, QStringLiteral("Marital status"), IdMaritalStatus);
    g->addWidget(new QLabel(QStringLiteral("Picture"), this), 10, 0, Qt::AlignTop);
    AddPicture(g, 10, 1, 1, IdPicture);
    g->setRowStretch(11, 1);

    TrackChanges();
    // These four edits are the inputs of the composed name; the birth name is not among them, so
    // it needs no connection.
    for (const int id : {IdTitleBefore, IdTitleAfter, IdPrename, IdLastname})
        connect(qobject_cast<QLineEdit*>(zq::win::dlgItem(this, id)), &QLineEdit::textChanged, this,
                [this] { ComposeFullName(); });
    // The clicked signal comes from the user only, not from setChecked, so showing a record does
    // not mark the form as changed through this box. The same holds for the radio buttons below.
    connect(m_compose, &QCheckBox::clicked, this, [this] {
        ComposeFullName();
        MarkChanged();
    });
    for (QRadioButton* radio : {m_male, m_female})
        connect(radio, &QRadioButton::clicked, this, &CAccountPersonView::MarkChanged);
}

void CAccountPersonView::FillLists()
{
    FillCountries(m_citizenship);
    FillIndexList(m_marital, MaritalStatusList);
}

// Starts at the first name because the full name above it can be read-only.
QWidget* CAccountPersonView::FirstControl() const { return zq::win::dlgItem(this, IdPrename); }

void CAccountPersonView::ComposeFullName()
{
    if (!m_compose->isChecked()) {
        // The text stays as it is, so after unchecking "=" the user goes on from the last composed
        // name.
        m_fullName->setReadOnly(false);
        return;
    }
    m_fullName->setReadOnly(true);
    // The qualifier is needed: inside the class the bare name finds this member, which takes no
    // arguments. Setting the text does not call back here, as the full-name edit is not connected
    // to this method.
    m_fullName->setText(zq::accounts::ComposeFullName(Line(IdTitleBefore), Line(IdTitleAfter), Line(IdPrename),
                                                      Line(IdLastname)));
}

void CAccountPersonView::ShowAccount(const s_Account& row)
{
    m_birthDate->SetDate(row.DATEOFBIRTH, TS_DATE);
    ShowTexts(row, PersonTexts);
    ShowAddress(row);
    (row.SET0 & FemaleBit ? m_female : m_male)->setChecked(true);
    SelectCountry(m_citizenship, row.CITIZENSHIP);
    SelectKey(m_marital, row.MARITAL_STATUS);
    m_compose->setChecked((row.SET0 & ComposedBit) != 0);
    // Called by hand because setChecked emits no clicked signal; it brings the read-only state in
    // line with the box.
    ComposeFullName();
}

bool CAccountPersonView::ReadControls(s_Account& row)
{
    // A date that does not parse stops the save (the edit has said why).
    CTimestamp birth;
    // Tested before the first write to the row, so a refused date leaves the row untouched.
    if (!m_birthDate->CheckDate() || m_birthDate->GetDate(birth) < 0)
        return false;
    row.DATEOFBIRTH = birth;
    ReadTexts(row, PersonTexts);
    ReadAddress(row);
    // Only the one bit changes, so the row must arrive with its current SET0. With 0x11 and "Male"
    // checked, 0x11 & ~0x01 gives 0x10: the composed bit survives. With neither button checked the
    // bit stays as it was.
    if (m_male->isChecked())
        row.SET0 &= ~FemaleBit;
    else if (m_female->isChecked())
        row.SET0 |= FemaleBit;
    row.MARITAL_STATUS = static_cast<std::int32_t>(m_marital->GetSelKey());
    row.CITIZENSHIP = ChosenReference(m_citizenship);
    row.SET0 = m_compose->isChecked() ? (row.SET0 | ComposedBit) : (row.SET0 & ~ComposedBit);
    return true;
}
