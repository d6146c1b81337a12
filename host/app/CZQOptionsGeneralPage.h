// CZQOptionsGeneralPage: the preference page "General" with the two record
// background colours (langdiffcolor_bkg, noaccesscolor_bkg).
#pragma once

#include <QWidget>

class CColorButton;

class CZQOptionsGeneralPage : public QWidget
{
    Q_OBJECT
public:
    explicit CZQOptionsGeneralPage(QWidget* parent = nullptr);

private:
    void Pick(CColorButton* button, const char16_t* option, const QString& text);
    CColorButton* m_langDiff;
    CColorButton* m_noAccess;
};
