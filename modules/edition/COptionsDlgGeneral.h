// COptionsDlgGeneral: the preference page "Defaults" (page 39508): rows per
// grid, the three fast-selection languages and the default country, kept in
// the stored options gridmax, deflang1-3 and defcountry.
#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class CExtCombo;

namespace zq::edition {

class COptionsDlgGeneral : public QWidget
{
    Q_OBJECT
public:
    explicit COptionsDlgGeneral(QWidget* parent = nullptr);

    // Fills the controls from the options (each time the page is shown).
    bool OnInitDialog();
    // Stores the controls into the options (each time the page is left).
    bool OnKillActive();

    QLineEdit* gridMaxEdit() const { return m_gridMax; }
    CExtCombo* languageCombo(int i) const { return m_language[i]; }
    CExtCombo* countryCombo() const { return m_country; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLineEdit* m_gridMax;
    QCheckBox* m_showUnsupported;
    CExtCombo* m_language[3];
    CExtCombo* m_country;
    bool m_initialised = false;
};

} // namespace zq::edition
