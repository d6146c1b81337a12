// The General preference page.
#include "host/app/CZQOptionsGeneralPage.h"

#include "host/HostContext.h"

#include "dialogs/CSelectColor.h"
#include "ui/CColorButton.h"
#include "platform/qtlayer/ControlIds.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The samples show their text as the record window's status bar does: black
// on the colour (light by default, where white text would not read).
constexpr zq::win::COLORREF Black = 0x000000;
} // namespace

// Lets the user change two background colours through sample buttons, holding each pick in
// m_chosen until the sheet is confirmed. The stored options fill both samples, so the host's
// services must be there when the page is built. A click goes through Pick, which repaints one
// sample and records the colour without touching the option. OnOK writes the recorded colours out,
// while OnCancel forgets them and repaints from the options.
CZQOptionsGeneralPage::CZQOptionsGeneralPage(QWidget* parent)
    : QWidget(parent)
    , m_langDiff(new CColorButton(this))
    , m_noAccess(new CColorButton(this))
{
    setWindowTitle(QStringLiteral("General"));
    zq::win::setCtrlId(m_langDiff, 1769);
    zq::win::setCtrlId(m_noAccess, 1770);
    ShowStoredColours();
    auto* group = new QGroupBox(QStringLiteral("Colors"), this);
    auto* form = new QVBoxLayout(group);
    form->addWidget(new QLabel(QStringLiteral("Actual language differs from record original language"), group));
    form->addWidget(m_langDiff);
    form->addWidget(new QLabel(QStringLiteral("Connected user has no access rights on edited record"), group));
    form->addWidget(m_noAccess);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();
    // The sample text here must match the one in ShowStoredColours, or a pick would change the
    // wording as well as the colour.
    connect(m_langDiff, &QAbstractButton::clicked, this, [this] { Pick(m_langDiff, u"langdiffcolor_bkg", QStringLiteral("record: English")); });
    connect(m_noAccess, &QAbstractButton::clicked, this, [this] { Pick(m_noAccess, u"noaccesscolor_bkg", QStringLiteral("--- user:group:db")); });
}

void CZQOptionsGeneralPage::ShowStoredColours()
{
    s_DynServices* s = zq::host::Services();
    m_langDiff->SetColors(QStringLiteral("record: English"), Black, zq::win::COLORREF(s->GetOptionInt(u"langdiffcolor_bkg")));
    m_noAccess->SetColors(QStringLiteral("--- user:group:db"), Black, zq::win::COLORREF(s->GetOptionInt(u"noaccesscolor_bkg")));
}

void CZQOptionsGeneralPage::Pick(CColorButton* button, const char16_t* option, const QString& text)
{
    s_DynServices* s = zq::host::Services();
    // A second click before OK starts from the colour picked earlier, which the stored option does
    // not have yet.
    const auto chosen = m_chosen.find(option);
    zq::win::COLORREF colour = chosen != m_chosen.end() ? chosen->second : zq::win::COLORREF(s->GetOptionInt(option));
    CSelectColor dialog;
    if (!dialog.SelectColor(colour))
        return;
    button->SetColors(text, Black, colour);
    m_chosen[option] = colour;
}

bool CZQOptionsGeneralPage::OnSetActive()
{
    // With picks pending the samples stay as they are: repainting would show the old colours while
    // OnOK would still store the new ones.
    if (m_chosen.empty())
        ShowStoredColours();
    return true;
}

void CZQOptionsGeneralPage::OnOK()
{
    s_DynServices* s = zq::host::Services();
    // An option without a pick has no entry here and is not written.
    for (const auto& [option, colour] : m_chosen) {
        const QVariant value = qint32(colour);
        s->SetOption(option.c_str(), &value);
    }
    m_chosen.clear();
}

void CZQOptionsGeneralPage::OnCancel()
{
    // A pick left here would be stored by a later OK and would keep OnSetActive from refreshing
    // the samples.
    m_chosen.clear();
    ShowStoredColours();
}
