// The folder tree's nodes.
#include "modules/files/CDirFile3View.h"

#include "modules/files/FilesModule.h"
#include "modules/files/FilesTables.h"

#include "core/ExtArrays.h"
#include "core/db/CDBException.h"
#include "core/db/CExtDatabase.h"
#include "core/db/QueryParam.h"
#include "facade/CDynDatabase.h"

using namespace zq::files;

// Gives the general folder tree nodes that also hold a JFILE3 row, so that items can show the
// document's name. CreateNode makes these nodes, and the casts in the other methods rely on that.
// The row is filled in one of two ways: FillNode reads it by its key, while ReadColumns takes it
// from a recordset holding the columns GetColumns named. The database and tables come from the
// module's shared State and may be null, which every method using them checks.
CDirFile3View::CDirFile3View(QWidget* parent)
    : CTabDir4View(parent)
{
}

std::unique_ptr<s_Dir4Node> CDirFile3View::CreateNode()
{
    return std::make_unique<s_File3DirNode>();
}

void CDirFile3View::FillNode(s_Dir4Node& node)
{
    CDynDatabase* facade = State().facade;
    CDAOTabFile3* files = State().files;
    auto& file = static_cast<s_File3DirNode&>(node).file;
    // Cleared before the early return, so a node filled again cannot keep an old name.
    file = s_File3 {};
    if (!facade || !files)
        return;
    // Records of other tables may be roots: they have no JFILE3 row.
    const std::int64_t id = facade->rID2ID(node.record.ID, true);
    // Row IDs are counted per table, so without the OID test a record of another table could pick
    // up an unrelated document with the same number.
    if (id > 0 && node.record.OID == files->GetTableID())
        files->DirectAccess(facade->m_database, id, file);
}

void CDirFile3View::GetItemInfo(const s_Dir4Node& node, s_Dir4ItemInfo& info)
{
    CTabDir4View::GetItemInfo(node, info);
    const QString& name = static_cast<const s_File3DirNode&>(node).file.NAME;
    if (!name.isEmpty())
        info.text = name;
}

QString CDirFile3View::GetColumns(const QString& alias)
{
    CDAOTabFile3* files = State().files;
    return files ? CExtDatabase::PrefixColumns(files->GetColumns(), alias + QStringLiteral("."), QStringLiteral(","))
                 : QString();
}

// DB2Row moves column past what it reads, so it must take the same columns in the same order as
// GetColumns names them.
void CDirFile3View::ReadColumns(s_Dir4Node& node, CRecordsetU& rs, int& column)
{
    if (CDAOTabFile3* files = State().files)
        files->DB2Row(static_cast<s_File3DirNode&>(node).file, rs, column);
}

std::optional<std::vector<std::int64_t>> CDirFile3View::TopLevelRecords()
{
    CDynDatabase* facade = State().facade;
    CDAOTabFile3* files = State().files;
    if (!facade || !files)
        return std::nullopt;
    // Folders with their JFILE3 row (a deleted one has none) that no folder holds.
    const QString sql = QStringLiteral("SELECT r.ID FROM REGISTRATION r JOIN %1 f ON f.REG_ID = r.ID "
                                       "WHERE r.OID = ? AND r.OTYPE = ? AND NOT EXISTS (SELECT 1 FROM "
                                       "OBJECT_RELATION2 rel WHERE rel.LINK_REG_ID = r.ID AND rel.REL_INDEX = ?)")
                            .arg(files->GetTableName());
    CExtIDArray found;
    try {
        // The values are bound in the order of the question marks: table, object type, relation.
        facade->m_database.SQL(found, sql, true,
                               {zq::db::QueryParam::Int64(files->GetTableID()),
                                zq::db::QueryParam::Int64(FolderObjectType),
                                zq::db::QueryParam::Int64(FolderContentRelation)});
    } catch (const CDBException&) {
        return std::nullopt;  // logged by the query; the tree stays as it is
    }
    return std::vector<std::int64_t>(found.begin(), found.end());
}
