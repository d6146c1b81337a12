// CMultiStringDlg: "International strings" (dialog 264): edits a text in
// several languages. A grid row per active language, the shown language's text
// and fingerprint, markers for outdated translations, "Switch val." and the
// translations of the translations dialog (CTranslationsDlg).
#pragma once

#include "core/CMultiString.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class CMSHFlexGrid;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CMultiStringDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CMultiStringDlg(QWidget* parent = nullptr);
    ~CMultiStringDlg() override;

    CMultiString text;
    bool readOnly = false;
    int maxLength = 0;
    int firstChar = 0;
    std::int64_t language = 0;  // 0: the actual language
    std::int64_t rID = 0;       // kept, not used

    void OnInitDialog();
    // Grid row of a language (0 when it has none).
    int RowOf(std::int64_t lang) const;
    int ShownRow() const { return m_shown; }
    void SelectRow(int row);
    void SwitchValues();
    void Translate();
    void accept() override;

    // Marker ("!!!" or empty) and back colour of a row.
    QString Marker(int row) const;
    unsigned RowColour(int row) const;

    CMSHFlexGrid* Grid() const;
    QPlainTextEdit* TextEdit() const { return m_edit; }
    QLineEdit* FingerprintEdit() const { return m_fingerprint; }
    QPushButton* OkButton() const { return m_ok; }

private:
    void StoreShown();
    void ShowRow(int row);
    void DrawMarkers();
    void DrawMarker(int row);
    void OnEdit();
    std::int64_t LanguageOfRow(int row) const;
    QString OriginalFingerprint() const;

    class LanguageGrid;
    LanguageGrid* m_grid = nullptr;
    QPlainTextEdit* m_edit = nullptr;
    QLineEdit* m_fingerprint = nullptr;
    QPushButton* m_ok = nullptr;
    QCheckBox* m_locked = nullptr;
    std::vector<s_MultiStringItem> m_snapshot;
    std::vector<std::int64_t> m_languages;  // grid row i + 1
    int m_shown = 0;
    bool m_loading = false;
};

int EditMultiString(CMultiString* text, int readOnly, int maxLength, int firstChar, std::int64_t language, std::int64_t rID);
