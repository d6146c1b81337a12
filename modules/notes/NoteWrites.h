// What the note commands change in a note, apart from storing it.
#pragma once

#include "moduletables/CDAOTabNote.h"

namespace zq::notes {

// Clear (37506) empties the reminder: its three bits, its date and reason.
// Complete (37507) and Fail (37508) act only on a note with a reminder and
// leave it either completed or failed, never both. True when the command is
// one of the three.
bool ApplyReminderCommand(int command, s_Note& note);

} // namespace zq::notes
