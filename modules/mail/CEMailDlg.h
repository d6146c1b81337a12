// CEMailDlg: dialog 3501 "E-Mail import", modal, one message of the
// first-generation import: its date, sent or received, the parent record,
// the subject, the note's language, the recipients with the accounts their
// addresses resolve to, and whether the whole message is stored as well.
// Run answers IDOK (the choices written back into the message), 4
// ("Co&ntinue": skip it) or IDCANCEL. "&OK" is enabled only while some
// address is resolved.
#pragma once

#include "modules/mail/FirstGenTypes.h"

#include <QDialog>

class CExtCombo;
class CExtListCtrl;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zq::mail {

class CEMailDlg : public QDialog
{
public:
    enum : int {
        IDD = 3501,
        IdDate = 10001,
        IdAddresses = 10010,
        IdMore = 10020,
        IdChange = 10021,
        IdContinue = 10030,
        IdSubject = 10040,
        IdAppend = 10050,
        IdSent = 10070,
        IdReceived = 10071,
        IdLanguage = 10072,
        IdParent = 10073,
        IdRetry = 4,
        EndContinue = 4,
    };

    CEMailDlg(s_EMailInfo& info, QWidget* parent = nullptr);

    // Fills the dialog (the addresses resolved) and runs it.
    int Run();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void FillAddresses();
    void ResetSentButtons();
    void RemoveSelectedRows();
    void Accept();

    s_EMailInfo& m_info;
    QLineEdit* m_date = nullptr;
    QRadioButton* m_sent = nullptr;
    QRadioButton* m_received = nullptr;
    QLineEdit* m_parent = nullptr;
    QLineEdit* m_subject = nullptr;
    CExtCombo* m_language = nullptr;
    CExtListCtrl* m_addresses = nullptr;
    QCheckBox* m_append = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace zq::mail
