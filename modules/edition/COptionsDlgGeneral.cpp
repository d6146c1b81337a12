// The "Defaults" preference page.
#include "modules/edition/COptionsDlgGeneral.h"

#include "modules/edition/EditionModule.h"

#include "moduletables/CDAOTabGeographicClassification.h"

#include "core/AppMessageBox.h"
#include "facade/CDynDatabase.h"
#include "protocol/OptionDefaults.h"

#include "ui/CExtCombo.h"
#include "ui/WindowHelpers.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace zq::edition {

namespace {

// Index i names the option of combo m_language[i]. OnInitDialog and Store both rely on this
// pairing, so the order must follow the three rows of the form.
const char16_t* const LanguageOptions[3] = {u"deflang1", u"deflang2", u"deflang3"};

// The text starts empty, and that is the result if the service writes nothing into it.
QString OptionText(s_DynServices* s, const char16_t* name)
{
    QString text;
    s->GetOptionString(&text, name);
    return text;
}

void StoreText(s_DynServices* s, const char16_t* name, const QString& text)
{
    const QVariant value(text);
    s->SetOption(name, &value);
}

// The leading decimal digits as a number; none give 0.
int LeadingNumber(const QString& text)
{
    // isDigit also accepts digits of other scripts, so the test below 128 keeps the run to 0 to 9.
    // For "250abc" n stops at 3 and the result is 250; for "abc" it stays 0.
    qsizetype n = 0;
    while (n < text.size() && text[n].isDigit() && text[n].unicode() < 128)
        ++n;
    // toInt gives 0 when the digits do not fit an int, so an overlong entry ends up as 0, just
    // like an empty one.
    return n == 0 ? 0 : text.left(n).toInt();
}

} // namespace

// Only builds the controls. No option is read here; the values arrive with the first OnSetActive.
COptionsDlgGeneral::COptionsDlgGeneral(QWidget* parent)
    : QWidget(parent)
    , m_gridMax(new QLineEdit(this))
    , m_showUnsupported(new QCheckBox(QStringLiteral("&Show unsupported languages"), this))
    , m_language {new CExtCombo(this), new CExtCombo(this), new CExtCombo(this)}
    , m_country(new CExtCombo(this))
{
    setWindowTitle(QStringLiteral("Defaults"));
    m_gridMax->setObjectName(QStringLiteral("10705"));
    // The pattern allows an empty text and any number of digits, so it only keeps other characters
    // out while typing. The range is checked in OnKillActive.
    m_gridMax->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_gridMax));
    m_showUnsupported->setObjectName(QStringLiteral("10757"));
    m_language[0]->setObjectName(QStringLiteral("10272"));
    m_language[1]->setObjectName(QStringLiteral("10273"));
    m_language[2]->setObjectName(QStringLiteral("10274"));
    m_country->setObjectName(QStringLiteral("10217"));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Max. records per grid"), m_gridMax);
    form->addRow(m_showUnsupported);
    form->addRow(QStringLiteral("Fast language selection 1"), m_language[0]);
    form->addRow(QStringLiteral("Fast language selection 2"), m_language[1]);
    form->addRow(QStringLiteral("Fast language selection 3"), m_language[2]);
    form->addRow(QStringLiteral("Default country"), m_country);
}

bool COptionsDlgGeneral::OnInitDialog()
{
    s_DynServices* s = State().services;
    CDynDatabase* facade = State().facade;
    if (!s || !facade)
        return true;
    // Scoped: a failed read must not leave the wait cursor behind.
    CExtWaitCursor wait;
    CExtDatabase& db = facade->m_database;
    const std::int64_t language = s->GetActualLanguage();

    m_gridMax->setText(QString::number(zq::dyn::GridMax(s)));

    m_country->ResetContent();
    // The pointer is null until Connected has found the table, and the combo then stays empty.
    if (CDAOTabGeographicClassification* geo = State().geographic) {
        geo->FillComboBox(db, *m_country, language, CDAOTabGeographicClassification::CountryLevelMask);
        m_country->SortItems();
        m_country->setCurrentIndex(-1);
        // Options hold a record's RID as text while the combo is keyed by ID, so the value is
        // converted here and back again in Store.
        m_country->SelectItem(facade->RID2ID(OptionText(s, u"defcountry"), true));
    }

    // The IDs are fetched once and serve all three combos.
    CExtIDArray languages;
    facade->m_tabLanguageDomain.GetIDs(db, languages, true);
    for (int i = 0; i < 3; ++i) {
        CExtCombo& combo = *m_language[i];
        combo.ResetContent();
        for (const std::int64_t id : languages)
            combo.AddItem(facade->m_tabLanguageDomain.GetDisplayValue(db, id, language, 0).GetText(), id);
        combo.SortItems();
        combo.setCurrentIndex(-1);  // an option naming no record selects nothing
        combo.SelectItem(facade->RID2ID(OptionText(s, LanguageOptions[i]), true));
    }
    m_showUnsupported->setChecked(false);
    return true;
}

bool COptionsDlgGeneral::OnSetActive()
{
    // Filled once per sheet. Coming back from another page must not reload the controls, or the
    // user's unsaved changes would be lost; OnOK and OnCancel clear the flag for the next sheet.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    return true;
}

bool COptionsDlgGeneral::OnKillActive()
{
    // A row limit the lists cannot use is refused here rather than replaced
    // by the default when stored: the user keeps what was there.
    const zq::dyn::s_OptionDefault& rule = *zq::dyn::FindOptionDefault(u"gridmax");
    // The check uses the same LeadingNumber as Store, so the number tested is the number stored:
    // an empty field counts as 0. A page that was never shown holds no input and lets the user go.
    if (!m_initialised || zq::dyn::IsValidOptionText(rule, QString::number(LeadingNumber(m_gridMax->text()))))
        return true;
    AppMessageBox(QStringLiteral("Max. records per grid must be %1.").arg(zq::dyn::OptionRule(rule)));
    m_gridMax->setFocus();
    m_gridMax->selectAll();
    return false;
}

void COptionsDlgGeneral::OnOK()
{
    // A page never shown in this sheet has empty controls, and storing them would overwrite the
    // options.
    if (m_initialised)
        Store();
    m_initialised = false;
}

void COptionsDlgGeneral::OnCancel()
{
    m_initialised = false;
}

void COptionsDlgGeneral::Store()
{
    s_DynServices* s = State().services;
    CDynDatabase* facade = State().facade;
    if (!s || !facade)
        return;
    // The row limit is stored as a number, unlike the RIDs, which go through StoreText.
    const QVariant gridMax(LeadingNumber(m_gridMax->text()));
    s->SetOption(u"gridmax", &gridMax);
    for (int i = 0; i < 3; ++i)
        StoreText(s, LanguageOptions[i],
                  facade->ID2RID(QStringLiteral("LANGUAGE_DOMAIN"), m_language[i]->GetSelKey(), true));
    StoreText(s, u"defcountry",
              facade->ID2RID(QStringLiteral("GEOGRAPHIC_CLASSIFICATION"), m_country->GetSelKey(), true));
    // Comes last so that the three language options are already stored when the bar is updated.
    s->UpdateLanguageBar();
}

} // namespace zq::edition
