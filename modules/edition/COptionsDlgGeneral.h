// COptionsDlgGeneral: the preference page "Defaults" (page 39508): rows per
// grid, the three fast-selection languages and the default country, kept in
// the stored options gridmax, deflang1-3 and defcountry. The page reads the
// options when the sheet shows it and stores them only when the sheet is
// confirmed with OK; Cancel leaves every option as it was.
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

    // Fills the controls from the options; the combos are sorted by text.
    bool OnInitDialog();

    // The preference sheet's calls: the page becomes current (first time in
    // a sheet: OnInitDialog), is left (nothing is stored; a row limit that
    // is not a whole number from 1 to the table's maximum keeps the user on
    // the page with a message), the sheet is
    // confirmed (the options are stored and the language buttons relabelled)
    // or cancelled (nothing is stored).
    Q_INVOKABLE bool OnSetActive();
    Q_INVOKABLE bool OnKillActive();
    Q_INVOKABLE void OnOK();
    Q_INVOKABLE void OnCancel();

    QLineEdit* gridMaxEdit() const { return m_gridMax; }
    CExtCombo* languageCombo(int i) const { return m_language[i]; }
    CExtCombo* countryCombo() const { return m_country; }

private:
    void Store();

    QLineEdit* m_gridMax;
    QCheckBox* m_showUnsupported;
    CExtCombo* m_language[3];
    CExtCombo* m_country;
    bool m_initialised = false;
};

} // namespace zq::edition
