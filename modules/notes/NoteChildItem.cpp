// The related-notes pane's entry: link slots, icon, membership.
#include "modules/notes/NoteChildItem.h"

#include "modules/notes/NotesTables.h"

namespace zq::notes {

// Files a note's links by their index and derives from them, and from the note's own fields, its
// icon and whether it still concerns the record.
s_ObjectRelation2* s_NoteChildItem::Slot(std::int64_t relIndex)
{
    switch (relIndex) {
    case LinkPlain:
        return &link10301;
    case LinkAddressee:
        return &link10304;
    case LinkParticipant:
        return &link10303;
    default:
        return nullptr;
    }
}

void s_NoteChildItem::FileLink(const s_ObjectRelation2& link)
{
    if (link.ID == 0)
        return;
    // A second link with the same index overwrites the first.
    if (s_ObjectRelation2* slot = Slot(link.REL_INDEX))
        *slot = link;
}

void s_NoteChildItem::SetIcon(std::int64_t parentID)
{
    // Sent wins over received: a mail that is both gets 8, not 7. The test for 0 keeps a note
    // without a sender from matching a missing record.
    const bool sent = parentID != 0 && note.FROM == parentID;
    const bool received = link10304.ID != 0;
    switch (registration.OTYPE) {
    case KindMail:
        if (sent || received) {
            icon = sent ? 8 : 7;
            return;
        }
        break;
    case KindPost:
        if (sent || received) {
            icon = sent ? 59 : 60;
            return;
        }
        break;
    default:
        break;
    }
    icon = objectType.ICON;
}

bool s_NoteChildItem::IsRelatedTo(std::int64_t parentID, std::int64_t parentRID) const
{
    if (parentID != 0 && (note.FROM == parentID || note.REMIND_RESPONSIBLE == parentID))
        return true;
    // Links are compared by the record's registration ID, the fields above by its data-table ID.
    for (const s_ObjectRelation2* link : {&link10301, &link10304, &link10303})
        if (link->ID != 0 && link->LINK_REG_ID == parentRID)
            return true;
    return false;
}

} // namespace zq::notes
