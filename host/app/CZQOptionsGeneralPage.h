// CZQOptionsGeneralPage: the preference page "General" with the two record
// background colours (langdiffcolor_bkg, noaccesscolor_bkg). A chosen colour
// is shown at once and stored when the sheet is confirmed with OK.
#pragma once

#include "platform/qtlayer/WinTypes.h"

#include <QWidget>

#include <map>
#include <string>

class CColorButton;

class CZQOptionsGeneralPage : public QWidget
{
    Q_OBJECT
public:
    explicit CZQOptionsGeneralPage(QWidget* parent = nullptr);

    // The preference sheet's calls: the samples show the stored colours; OK
    // stores the chosen ones; Cancel drops them.
    Q_INVOKABLE bool OnSetActive();
    Q_INVOKABLE void OnOK();
    Q_INVOKABLE void OnCancel();

    CColorButton* LanguageSample() const { return m_langDiff; }
    CColorButton* AccessSample() const { return m_noAccess; }

private:
    void Pick(CColorButton* button, const char16_t* option, const QString& text);
    void ShowStoredColours();
    CColorButton* m_langDiff;
    CColorButton* m_noAccess;
    // Colours chosen and not yet stored, by option.
    std::map<std::u16string, zq::win::COLORREF> m_chosen;
};
