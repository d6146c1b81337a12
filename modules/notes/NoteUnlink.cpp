// The removal of a note from a record.
#include "modules/notes/NoteUnlink.h"

#include "modules/notes/NotesModule.h"
#include "modules/notes/NotesTables.h"

#include "moduletables/CDAOTabNote.h"

#include "core/db/CDBException.h"
#include "facade/CDynDatabase.h"
#include "ui/frames/MayChangeRecordNow.h"

#include <type_traits>

namespace zq::notes {

// Detaches a note from a record by deleting the links between them and, for an account, blanking
// its ID in the note's own row. The rights to both registrations are asked before the first
// deletion, so a refusal changes nothing. This assertion stops the build if the callback's
// signature drifts from the type the host takes.
static_assert(std::is_same_v<decltype(&NoteUnlinkCallback), DynRemovalFunction>);

void NoteUnlinkCallback(const s_Registration* record, const s_Registration* note, void*)
{
    CDynDatabase* facade = State().facade;
    CDAOTabNote* notes = State().notes;
    if (!facade || !notes || !record || !note || note->OID != daoNOTE)
        return;
    // The link joins both: the note and the record it is removed from change.
    RequireRecordChangeNow(*facade, *note);
    RequireRecordChangeNow(*facade, *record);
    CExtDatabase& db = facade->m_database;
    for (const std::int64_t index : {LinkAddressee, LinkPlain}) {
        s_ObjectRelation2 link;
        // Either link may be absent; that is no error and the other is still looked for.
        if (facade->m_tabObjectRelation2.Find(db, note->ID, record->ID, index, &link) && link.ID != 0)
            facade->m_tabObjectRelation2.Delete(db, link.ID);
    }
    if (record->OID != daoACCOUNT)
        return;
    // FROM and REMIND_RESPONSIBLE hold the account's row ID, not its registration ID, so the
    // record is translated before comparing.
    const std::int64_t account = facade->RElem2ID(*record, true);
    s_Note row;
    if (account == 0 || !notes->GetElement(db, facade->RElem2ID(*note, true), row))
        return;
    const std::int64_t language = State().services ? State().services->GetActualLanguage() : 0;
    if (row.FROM == account) {
        row.FROM = 0;
        notes->Add(db, &row, language, 0);
    }
    // An account in both roles causes two writes; the second already carries the cleared FROM.
    if (row.REMIND_RESPONSIBLE == account) {
        row.REMIND_RESPONSIBLE = 0;
        notes->Add(db, &row, language, 0);
    }
}

} // namespace zq::notes
