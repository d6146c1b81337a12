// Where the import commands hand the messages they read: the import dialog
// takes them with the private folder that holds their files (the folder ends
// with the dialog). No message read opens no dialog.
#pragma once

#include "modules/mail/MailTempFolder.h"
#include "modules/mail/MailTypes.h"

#include <memory>
#include <vector>

namespace zq::mail {

void HandOverToImport(std::vector<s_MailMessage> messages, std::unique_ptr<MailTempFolder> folder);

} // namespace zq::mail
