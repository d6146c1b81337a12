// The removal of a document from the record it is listed under.
#include "modules/files/FileUnlink.h"

#include "modules/files/FilesModule.h"
#include "modules/files/FilesTables.h"

#include "facade/CDynDatabase.h"
#include "ui/frames/MayChangeRecordNow.h"

#include <type_traits>

namespace zq::files {

static_assert(std::is_same_v<decltype(&FileUnlinkCallback), DynRemovalFunction>);

void FileUnlinkCallback(const s_Registration* parent, const s_Registration* record, void*)
{
    CDynDatabase* facade = State().facade;
    if (!facade || !parent || !record || record->OID != daoJFILE3)
        return;
    // The link joins both: the document and the record it is removed from change.
    RequireRecordChangeNow(*facade, *record);
    RequireRecordChangeNow(*facade, *parent);
    CExtDatabase& db = facade->m_database;
    s_ObjectRelation2 link;
    const bool found = parent->OID == daoJFILE3
        ? facade->m_tabObjectRelation2.Find(db, parent->ID, record->ID, FolderContentRelation, &link)
        : facade->m_tabObjectRelation2.Find(db, record->ID, parent->ID, AttachedFileRelation, &link);
    if (found && link.ID != 0)
        facade->m_tabObjectRelation2.Delete(db, link.ID);
}

} // namespace zq::files
