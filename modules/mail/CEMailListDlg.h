// CEMailListDlg: dialog 3502 "E-Mail import", the modeless list of the
// messages the first-generation import handled, one instance for the
// library's life (FirstGenImport.h). Each message read (from the picker's
// selection, or from .eml files dropped on the list) is shown in the
// per-message dialog and stored on "&OK"; its row says "Inserted",
// "Updated" or "Canceled". A mouse move over the list with Shift held drags
// the imported notes as records ("ZQRID"). "&Cancel" forgets the messages
// and hides the dialog.
#pragma once

#include "modules/mail/FirstGenTypes.h"

#include "platform/mailclient/MailClient.h"

#include <QDialog>

#include <functional>
#include <memory>

class CExtListCtrl;

namespace zq::mail {

class CEMailListDlg : public QDialog
{
public:
    enum : int { IDD = 3502, IdList = 10010 };

    CEMailListDlg();

    // Reads the messages the user marks in the mail folder's picker into
    // the list, each through the per-message dialog; false when the user
    // cancelled or the reading could not start or ended on an error.
    bool ImportSelection();
    // Reads the dropped .eml files the same way.
    bool ImportFiles(const QStringList& paths);
    // Stores the message (asking before an update); Inserted, Updated or
    // Canceled (also after a database error, which is logged and shown).
    int InsertMessageToDB(s_EMailInfo& info);

    const std::vector<s_EMailInfo>& Messages() const { return m_messages; }
    // The rIDs of the notes written, at most 1000.
    std::vector<std::int64_t> NoteRIDs() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    using OpenItem = std::function<std::unique_ptr<zq::mailclient::MailItem>(std::size_t index)>;
    bool ImportItems(std::size_t count, const OpenItem& open, const QString& version);
    // Shows one message and handles the user's choice; false on "&Cancel".
    bool HandleMessage(s_EMailInfo& info);

    CExtListCtrl* m_list = nullptr;
    std::vector<s_EMailInfo> m_messages;
};

// The local .eml files among dropped URLs.
QStringList DroppedMailFiles(const QList<QUrl>& urls);

} // namespace zq::mail
