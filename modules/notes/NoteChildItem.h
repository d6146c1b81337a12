// s_NoteChildItem: one note listed in a record's related-notes pane, with
// the three links that tie it to the record (plain 10301, addressee 10304,
// participant 10303) and the icon the pane shows for it.
#pragma once

#include "moduletables/CDAOTabNote.h"

#include "catalogue/CDAOTabObjectRelation2.h"
#include "catalogue/CDAOTabRegistration.h"

#include <cstdint>

namespace zq::notes {

struct s_NoteChildItem {
    int check = 0;
    s_Note note;
    s_Registration registration;
    s_ObjectRelation2 link10304;
    s_ObjectRelation2 link10303;
    s_ObjectRelation2 link10301;
    s_ObjectType objectType;
    int icon = 0;

    // The slot of a link index, null for any other index.
    s_ObjectRelation2* Slot(std::int64_t relIndex);
    // Files the link into its slot; a link of another index is dropped.
    void FileLink(const s_ObjectRelation2& link);
    // `parentID` is the record's data-table ID (0: none). A mail or post the
    // record sent (FROM) shows 8 or 59, one it received (an addressee link)
    // 7 or 60; any other note its kind's icon.
    void SetIcon(std::int64_t parentID);
    // Whether the note still concerns the record: it names the record as
    // sender or responsible person, or one of its links points to it.
    bool IsRelatedTo(std::int64_t parentID, std::int64_t parentRID) const;
};

} // namespace zq::notes
