// The loop the mail commands share over the messages the user selected: the
// progress dialog "Importing messages" with Cancel, "Processing message
// %i / %i" for each, and a message that cannot be handled reported as
// "ERROR: <text>" with the question whether to go on.
#pragma once

#include "platform/mailclient/MailItemRef.h"

#include "dialogs/CPendingDlgThr.h"

#include <functional>
#include <vector>

namespace zq::mail {

// The dialog as the commands open it: OK and Cancel shown, Cancel enabled.
CPendingDlgThr OpenMailProgress();

// Runs work for each item until Cancel is pressed or the user stops after an
// error (a CZQException of work); TRUE when every item was handled.
bool ForEachSelected(CPendingDlgThr& progress, const std::vector<zq::mailclient::MailItemRef>& items,
                     const std::function<void(const zq::mailclient::MailItemRef&)>& work);

} // namespace zq::mail
