// CNewRecordDlg: "New record" (dialog 372): the text of a new record and, when
// asked, its language, which may also become the actual language.
#pragma once

#include <QDialog>

#include <cstdint>

class CExtCombo;
class QLabel;
class QLineEdit;
class QPushButton;

class CNewRecordDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CNewRecordDlg(QWidget* parent = nullptr);

    QString text;
    QString caption;
    std::int64_t language = 0;
    bool allowEmpty = false;
    bool showLanguage = false;

    void OnInitDialog();
    void UpdateOk();
    void accept() override;

    CExtCombo* LanguageBox() const { return m_languages; }
    QLineEdit* TextEdit() const { return m_edit; }
    QPushButton* OkButton() const { return m_ok; }
    QLabel* LanguageLabel() const { return m_languageLabel; }

private:
    CExtCombo* m_languages = nullptr;
    QLabel* m_languageLabel = nullptr;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
};

// Slot 16: TRUE on OK.
int NewRecordDlg(QString* text, std::int64_t* language, int setActual, const char16_t* caption, int allowEmpty);
