// Removing a note from a record it concerns: what the related-notes view
// hands to the host's RID_DeleteRel (slot 55) as its removal.
#pragma once

#include "catalogue/CDAOTabRegistration.h"

namespace zq::notes {

// Runs inside the host's transaction for the note. Deletes the note's
// addressee (10304) and plain (10301) links to the record; when the record is
// an account, the note no longer names it as sender (FROM) or responsible
// person (REMIND_RESPONSIBLE). Participant links (10303) stay. A note the
// user may not change is refused with a database error, which the host
// reports and rolls back.
void NoteUnlinkCallback(const s_Registration* record, const s_Registration* note, void* context);

} // namespace zq::notes
