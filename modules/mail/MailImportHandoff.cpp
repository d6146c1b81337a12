// The hand-off of read messages to the import.
#include "modules/mail/MailImportHandoff.h"

#include "modules/mail/MailModule.h"

#include "core/AppMessageBox.h"

namespace zq::mail {

void HandOverToImport(std::vector<s_MailMessage> messages, std::unique_ptr<MailTempFolder> folder)
{
    if (messages.empty())
        return;
    ModuleLog().LogSource(QStringLiteral("CZQ_MSOutlook::Import"), 3, u"%i message(s) read for parent %s; the import dialog is not available, nothing stored",
                          int(messages.size()), QString::number(messages.front().parent));
    AppMessageBox(QStringLiteral("%1 message(s) read. Nothing was stored: the import dialog is not available.").arg(messages.size()),
                  MB_OK);
    folder.reset();
}

} // namespace zq::mail
