// CTranslationsDlg: "Translations", which offers the stored translations of
// one text (found by the fingerprint of its original) by context; the user
// ticks language versions and takes them over into the text.
#pragma once

#include "catalogue/CDAOTabString.h"
#include "platform/qtlayer/WindowMessages.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class CDynDatabase;
class CExtGrid;
class CExtList;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class CTranslationsDlg : public QDialog, public zq::win::MsgTarget {
    Q_OBJECT
public:
    explicit CTranslationsDlg(CDynDatabase* database, QWidget* parentWidget = nullptr);

    // Runs the dialog for the text in `originalLanguage` with that
    // fingerprint, leaving out the translations of `excludedContext` (0: none;
    // otherwise nothing can be taken over). After QDialog::Accepted `result`
    // holds the ticked versions in grid order.
    int DoModal(std::int64_t originalLanguage, const QString& originalFingerprint, std::int32_t excludedContext);

    std::int64_t language = 0;
    QString fingerprint;
    std::int32_t excluded = 0;
    s_Translation translation;       // the selected context's row
    CTranslationLocalArray result;   // its versions; after OK the ticked ones

    QLabel* languageText = nullptr;  // 1645
    CExtList* contexts = nullptr;    // 1648
    CExtGrid* grid = nullptr;        // 1001
    QPlainTextEdit* text = nullptr;  // 1649
    QPushButton* ok = nullptr;

    // Grid columns.
    static constexpr int ColumnCheck = 0;
    static constexpr int ColumnLanguage = 1;

    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

private:
    void OnInitDialog();
    void OnContextChange();
    void OnOK();
    void ShowName(int row);

    CDynDatabase* m_database;
    CTranslationArray m_translations;  // the rows of the fingerprint
};
