// The loop the mail commands share over the messages the user selected: the
// progress dialog "Importing messages" with Cancel, "Processing message
// %i / %i" for each, and a message that cannot be handled reported as
// "ERROR: <text>" with the question whether to go on.
#pragma once

#include "platform/mailclient/MailError.h"
#include "platform/mailclient/MailItemRef.h"

#include "dialogs/CPendingDlgThr.h"

#include <functional>
#include <vector>

namespace zq::mail {

// The dialog as the commands open it: OK and Cancel shown, Cancel enabled.
CPendingDlgThr OpenMailProgress();

// Runs work for each item until Cancel is pressed or the user stops after an
// error (a CZQException of work); TRUE when every item was handled. work gets
// the check of the dialog's Cancel, for a message that takes long: when it
// raises zq::mailclient::MailCancelled the loop ends as after Cancel.
using SelectedWork = std::function<void(const zq::mailclient::MailItemRef&, const zq::mailclient::CancelCheck&)>;
bool ForEachSelected(CPendingDlgThr& progress, const std::vector<zq::mailclient::MailItemRef>& items, const SelectedWork& work);

} // namespace zq::mail
