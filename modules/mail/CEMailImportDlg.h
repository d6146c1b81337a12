// CEMailImportDlg (dialog 3507 "Import messages from the mail folder"): the messages an
// import command read, shown one after another. For each the user decides
// which accounts and attachments are linked, chooses accounts for addresses
// that were not found, picks the note's language and imports the message or
// skips it. The dialog is modeless, has no parent, is one of the host's free
// windows and deletes itself when it ends; several may be open at once. It
// owns the private folder of its messages' files, removed when it ends.
#pragma once

#include "modules/mail/MailAccountSearch.h"
#include "modules/mail/MailMatches.h"
#include "modules/mail/MailTempFolder.h"
#include "modules/mail/MailTypes.h"

#include <QDialog>

#include <memory>
#include <vector>

class CExtCombo;
class CExtList;
class QLabel;
class QLineEdit;
class QTabBar;
class QTreeWidgetItem;

namespace zq::mail {

class CEMailImportList;

// Control IDs of the dialog.
enum : int {
    IDD_MailImport = 3507,
    IDC_MailTabs = 10092,
    IDC_MailNew = 10093,
    IDC_MailAssign = 10094,
    IDC_MailSelectAll = 10095,
    IDC_MailClearAll = 10096,
    IDC_MailRefresh = 10097,
    IDC_MailAccounts = 10098,
    IDC_MailRows = 10099,
    IDC_MailPosition = 10100,
    IDC_MailLanguage = 10101,
    IDC_MailSubject = 10102,
    IDC_MailSearch = 10103,
    IDC_MailAddresses = 10104,
    IDC_MailEdit = 10105,
    IDC_MailDate = 10106,
    IDC_MailNotice = 10107,
};

class CEMailImportDlg : public QDialog
{
    Q_OBJECT
public:
    // Opens a dialog over the messages (at least one) and shows the first.
    static CEMailImportDlg* Open(std::vector<s_MailMessage> messages, std::unique_ptr<MailTempFolder> folder);
    // Ends every open dialog (the module is going).
    static void CloseAll();

    ~CEMailImportDlg() override;

protected:
    // Cancel, Escape and closing the window skip the message shown.
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CEMailImportDlg(std::vector<s_MailMessage> messages, std::unique_ptr<MailTempFolder> folder);

    void Build();
    void Start();
    void ShowMessage(int index);
    QString Notice(const s_MailMessage& message) const;
    void WarnIfImported(const s_MailMessage& message);

    void FillList();
    void SetAddressRow(QTreeWidgetItem* item, const s_MailRecipient& recipient, const s_MailAddressMatch& match);
    void SetFileRow(QTreeWidgetItem* item, const QString& shownName, const s_MailFileMatch& match);
    void Match(const s_MailMessage& message);
    void RedrawRows(std::int64_t key);
    void RedrawAllRows();
    std::vector<int> SelectedRows() const;
    int CurrentTab() const;

    void OnMarkClicked(int row);
    void OnRefresh();
    void OnSearch();
    void OnAccountChosen();
    void OnEdit();
    void OnAssign();
    void OnImport();
    void OnCancel();
    void ShowNextOrEnd();
    void End();

    std::int64_t Language() const;
    std::int64_t ChosenAccount() const;  // ACCOUNT.ID, 0 when none

    std::vector<s_MailMessage> m_messages;
    std::unique_ptr<MailTempFolder> m_folder;
    int m_index = 0;
    MailAddressMatches m_addresses;
    std::vector<s_MailFileMatch> m_files;  // one per attachment of the message shown
    // Per row of the list: the recipient or attachment it shows.
    std::vector<int> m_rowSources;
    std::vector<s_AccountHit> m_hits;
    bool m_ending = false;

    QLabel* m_position = nullptr;
    CExtCombo* m_language = nullptr;
    QLabel* m_subject = nullptr;
    QLabel* m_date = nullptr;
    QLabel* m_notice = nullptr;
    QTabBar* m_tabs = nullptr;
    CEMailImportList* m_list = nullptr;
    QLineEdit* m_search = nullptr;
    CExtList* m_accounts = nullptr;
    QLabel* m_mails = nullptr;
};

} // namespace zq::mail
