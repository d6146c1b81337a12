// The hand-off of read messages to the import dialog.
#include "modules/mail/MailImportHandoff.h"

#include "modules/mail/CEMailImportDlg.h"
#include "modules/mail/MailModule.h"

namespace zq::mail {

void HandOverToImport(std::vector<s_MailMessage> messages, std::unique_ptr<MailTempFolder> folder)
{
    // Nothing read: the folder goes with what it holds.
    if (messages.empty())
        return;
    ModuleLog().LogSource(QStringLiteral("CZQ_MSOutlook::Import"), LogLevel::Info, u"%i message(s) read for parent %s",
                          int(messages.size()), QString::number(messages.front().parent));
    CEMailImportDlg::Open(std::move(messages), std::move(folder));
}

} // namespace zq::mail
