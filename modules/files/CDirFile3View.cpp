// The folder tree's nodes.
#include "modules/files/CDirFile3View.h"

#include "modules/files/FilesModule.h"

#include "core/db/CExtDatabase.h"
#include "facade/CDynDatabase.h"

using namespace zq::files;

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
    file = s_File3 {};
    if (!facade || !files)
        return;
    // Records of other tables may be roots: they have no JFILE3 row.
    const std::int64_t id = facade->rID2ID(node.record.ID, true);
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

void CDirFile3View::ReadColumns(s_Dir4Node& node, CRecordsetU& rs, int& column)
{
    if (CDAOTabFile3* files = State().files)
        files->DB2Row(static_cast<s_File3DirNode&>(node).file, rs, column);
}
