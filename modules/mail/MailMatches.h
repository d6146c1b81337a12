// The match lists of the import dialog for the message it shows: one address
// match per distinct address (or name, when a recipient has no address),
// kept for the whole import so that a choice carries over to later
// messages, and one file match per distinct attachment name, rebuilt for
// each message. Texts are compared without regard to case.
#pragma once

#include "modules/mail/MailTypes.h"

#include <vector>

namespace zq::mail {

// Appends the matches the message adds: a found account starts linked
// (MatchFound), an address not found skipped (MatchSkip); a found document
// starts as found and skipped (its content is already stored), one not
// found skipped as well until the user chooses.
void BuildMatches(const s_MailMessage& message, std::vector<s_MailAddressMatch>& addresses,
                  std::vector<s_MailFileMatch>& files);

} // namespace zq::mail
