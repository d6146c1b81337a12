// CStringTranslationDlg ("Translation", dialog 7012): a translator's work on
// one TRANSLATION row. The state ("not set", "Wrong original", "OK") decides
// what the editor shows: the original, the corrected original, or the
// version of the language selected in the grid. OK writes the row and all
// its versions in one transaction; Cancel discards every change. The
// translator is the current user's account.
#pragma once

#include "catalogue/CDAOTabRegistration.h"
#include "catalogue/CDAOTabString.h"
#include "core/ExtArrays.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace zq::codelists {

class CStringTranslationDlg : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IdContext = 10498,
        IdFingerprint = 10506,
        IdEditedByLabel = 10643,
        IdEditedBy = 10499,
        IdStatus = 10455,
        IdTranslationOK = 10656,
        IdLocked = 10745,
        IdOtherContexts = 10655,
        IdUsage = 10654,
        IdViewOriginal = 10495,
        IdOriginal = 10641,
        IdCorrected = 10642,
        IdGrid = 10001,
        IdEditor = 10294,
        IdUp = 10279,
        IdDown = 10278,
        IdTranslator = 10658,
    };
    enum : int { StateNotSet = 0, StateWrongOriginal = 1, StateOK = 2 };

    explicit CStringTranslationDlg(QWidget* parent = nullptr);

    // Loads the row with that ID and shows the dialog modally: 1 when the
    // user saved with OK, 2 after Cancel or when the row cannot be read.
    int Run(std::int64_t translationID);

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Load(std::int64_t translationID);
    void BuildControls();
    void InitControls();
    // Makes the selected state the dialog's (after asking when it drops
    // texts); false when the user kept the old one.
    bool ApplyState();
    void ShowStateControls(int state);
    void FillLanguageGrid();
    void ColorLanguageRow(int row);
    void ShowSelectedLanguage();
    void MoveLanguage(int step);
    void OnTextChanged();
    void OnRadio(bool corrected);
    void ShowUsage();
    void ShowOtherContexts();
    bool Save();

    std::int64_t LanguageOfRow(int row) const;
    int SelectedState() const;
    s_TranslationLocal* Version(std::int64_t language);
    QString EditedBy(const QString& translator, const CTimestamp& when) const;
    QString Domain(std::int64_t language);
    std::int64_t ActualLanguage() const;
    void SetEditorText(const QString& text);

    s_Translation m_row;
    s_Registration m_registration;
    CExtIDArray m_languages;                   // the original first, then the destinations
    std::vector<s_TranslationLocal> m_versions;  // at most one per language
    s_TranslationLocal m_corrected;
    std::int64_t m_original = 0;
    QString m_translator;      // the RID of the user's account; empty when none
    QString m_translatorText;  // its display text
    int m_highlighted = -1;    // the grid row whose name cell is highlighted
    bool m_filling = false;    // controls set by the dialog itself

    QLineEdit* m_context = nullptr;
    QLineEdit* m_fingerprint = nullptr;
    QLabel* m_editedByLabel = nullptr;
    QLineEdit* m_editedBy = nullptr;
    QListWidget* m_status = nullptr;
    QPushButton* m_translationOK = nullptr;
    QCheckBox* m_locked = nullptr;
    QRadioButton* m_originalRadio = nullptr;
    QRadioButton* m_correctedRadio = nullptr;
    QTableWidget* m_grid = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QLabel* m_translatorLine = nullptr;
};

// Opens a TRANSLATION record (the open function of view 39006) in the
// dialog; modal, so always null.
QWidget* OpenTranslationRecord(int rIDLow, int rIDHigh);

} // namespace zq::codelists
