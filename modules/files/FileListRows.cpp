// The file manager's list rows, grid and statements.
#include "modules/files/FileListRows.h"

#include "modules/files/FilesTables.h"

#include "core/CIniFile.h"
#include "core/db/CExtDatabase.h"
#include "core/db/CDBException.h"
#include "facade/CDynDatabase.h"
#include "protocol/DynMessageTables.h"
#include "ui/frames/GridLayoutStore.h"
#include "ui/frames/RecordTexts.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridColumn.h"

#include <QMimeDatabase>

#include <array>
#include <unordered_map>

namespace zq::files {

// Sets up the document grid, fills its rows and reads the records behind them. A row comes either
// from a result set, through FileSelectList and ReadFileItem, or singly by rID through
// LoadFileItem; FillFileRow then writes it into the grid. The select list and the reader must
// agree on the column order, and the grid's columns on the enum FileListColumn.
void InitFileGrid(CExtGrid& grid, s_DynServices* services)
{
    using namespace zq::grid;
    // The order must follow FileListColumn, because FillFileRow addresses cells by those numbers.
    // Init receives no count, so the empty entry after the last column marks the end.
    std::array<s_GridColumn, FileColumnCount + 1> columns = {
        MakeGridColumn(u"Check", 18, GD_CHECK, 400, true),
        MakeGridColumn(u"Security", -1, GD_EDITTEXT, 400, false, EditTextWhole),
        MakeGridColumn(u"Write permission", 19, GD_EDITTEXT, 400, false),
        MakeGridColumn(u"Icon", 15, GD_PICTURE, 400, false, 1),
        MakeGridColumn(u"Name", -1, GD_ACTION, 5000, true, EditByDblClick),
        MakeGridColumn(u"Type", -1, GD_ACTION, 2000, true, EditByDblClick),
        MakeGridColumn(u"Size", -1, GD_EDITTEXT, 1000, false),
        MakeGridColumn(u"Last changed", -1, GD_DATE, 1500, false, 4),
        s_GridColumn {},
    };
    const int mark = services && services->GetOptionInt ? services->GetOptionInt(u"grid_true_check") : 0;
    // The picture number goes into the upper 16 bits of the flags, leaving the lower ones as they
    // are: 7 becomes 0x00070000. Without the option the mark is 0 and nothing changes.
    columns[0].flags |= (mark & 0xFFFF) << 16;
    columns[0].askToggle = 1;
    if (services && services->GetOptionHandle)
        grid.SetImageList(reinterpret_cast<const zq::win::ImageList*>(services->GetOptionHandle(u"igrid")));
    grid.SetToolTips(true, 5000);
    grid.Init(columns.data(), true, 700, true);
}

void LoadFileGridLayout(CExtGrid& grid, s_DynServices* services, QWidget* view, int viewID)
{
    LoadViewGridLayout(grid, services, view, viewID);
}

void SaveFileGridLayout(CExtGrid& grid, s_DynServices* services, QWidget* view, int viewID)
{
    SaveViewGridLayout(grid, services, view, viewID);
}

QString FileTypeName(const s_FileListItem& item)
{
    // Tested before the name, so a folder called "plans.txt" is still a directory.
    if (item.registration.OTYPE == FolderObjectType)
        return QStringLiteral("Directory");
    // The desktop's lookup is slow beside a list's other cells: the name of
    // each file name's suffix is looked up once (names with the same suffix
    // from the first dot on match the same type patterns).
    static const QMimeDatabase mimes;
    static std::unordered_map<QString, QString> bySuffix;
    const QString& name = item.file.NAME;
    // The search starts at the second character, so a leading dot begins no suffix:
    // "report.tar.gz" has the key ".tar.gz", but ".profile" is its own key.
    const qsizetype dot = name.indexOf(QLatin1Char('.'), 1);
    const QString key = dot > 0 ? name.mid(dot) : name;
    if (const auto it = bySuffix.find(key); it != bySuffix.end())
        return it->second;
    // MatchExtension goes by the name alone and does not open a file, which matters because the
    // document lies in the database and not under this name on disk.
    const QMimeType type = mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    QString text = type.isDefault() ? QString() : type.comment();
    // Names without a suffix are not kept, as each would take an entry of its own. Once 4096
    // suffixes are held, further ones are looked up again each time. The map has no lock, so calls
    // must not overlap.
    if (dot > 0 && bySuffix.size() < 4096)
        bySuffix.emplace(key, text);
    return text;
}

void FillFileRow(CExtGrid& grid, int gridRow, const s_FileListItem& item)
{
    if (!grid.Data().IsValidRow(gridRow))
        return;
    zq::grid::s_GridRow& data = grid.Data().GetRow(gridRow);
    data.key = item.file.ID;
    // The registration's own ID is preferred; the file row's REG_ID stands in when no registration
    // was read and its ID is 0.
    data.rID = item.registration.ID != 0 ? item.registration.ID : item.file.REG_ID;

    const zq::frames::s_ListedRegistration& reg = item.registration;
    // The check mark wins over deletion: a checked row that is marked deleted shows the checked
    // colour until it is unchecked.
    grid.SetRowBackColor(gridRow, item.checked ? FileRowChecked : reg.IsDeleted() ? FileRowDeleted : FileRowPlain);
    const int checked = item.checked;
    grid.SetCell(gridRow, FileColCheck, &checked);
    const zq::frames::s_RecordTexts texts = zq::frames::RecordTextsOf(reg);
    grid.SetCell(gridRow, FileColSecurity, texts.rights);
    grid.SetCell(gridRow, FileColWritePermission, texts.state);
    // The desktop's icon themes are not there everywhere (offscreen): the
    // module's own document and folder pictures.
    const int icon = reg.OTYPE == FolderObjectType ? FolderIconImage : FileIconImage;
    grid.SetCell(gridRow, FileColIcon, &icon);
    grid.SetCell(gridRow, FileColName, item.file.NAME);
    grid.SetCell(gridRow, FileColType, FileTypeName(item));
    grid.SetCell(gridRow, FileColSize, QString::number(item.file.SIZE));
    grid.SetCell(gridRow, FileColLastChanged, reg.DATA_CHANGE);
}

QString FileSelectList(CDynDatabase& facade, CDAOTabFile3& files, bool withLink)
{
    const QString comma = QStringLiteral(",");
    // ReadFileItem takes the columns by position in this same order: n, r, then rel. Changing the
    // order here means changing it there.
    QString list = CExtDatabase::PrefixColumns(files.GetColumns(), QStringLiteral("n."), comma) + comma
        + CExtDatabase::PrefixColumns(facade.m_tabRegistration.GetColumns(), QStringLiteral("r."), comma);
    if (withLink)
        list += comma + CExtDatabase::PrefixColumns(facade.m_tabObjectRelation2.GetColumns(), QStringLiteral("rel."), comma);
    return list;
}

void ReadFileItem(CDynDatabase& facade, CDAOTabFile3& files, CRecordsetU& rs, bool withLink, s_FileListItem& item)
{
    // One index runs through all the DB2Row calls, each starting where the one before stopped.
    // withLink must therefore have the value that FileSelectList was given.
    int index = 0;
    s_File3 file;
    files.DB2Row(file, rs, index);
    item.file = s_FileListFile::Of(file);
    s_Registration registration;
    facade.m_tabRegistration.DB2Row(registration, rs, index);
    item.registration = zq::frames::s_ListedRegistration::Of(registration);
    if (withLink) {
        s_ObjectRelation2 link;  // read past: the statement lists the folder's records through it
        facade.m_tabObjectRelation2.DB2Row(link, rs, index);
    }
}

RecordRead LoadFileItem(CDynDatabase& facade, CDAOTabFile3& files, std::int64_t rID, s_FileListItem& item)
{
    if (rID <= 0)
        return {};
    // Every read past the cache: a row another client removed must not count
    // as there, and a read that fails is no answer (the row stays as shown).
    try {
        s_Registration reg;
        if (facade.ReadRegistrationNow(rID, reg) != 1 || reg.ID == 0 || reg.OID != daoJFILE3)
            return {};
        const std::int64_t id = facade.ReadDataRowNow(reg);
        s_File3 file;
        if (id <= 0 || !files.ReadFirstWhere(facade.m_database, QStringLiteral("ID = ?"), file, {zq::db::QueryParam::Int64(id)}))
            return {};
        // The item is written only after all reads have succeeded, so an early return or an
        // exception leaves the shown row as it was. Its checked mark is not touched in any case.
        item.registration = zq::frames::s_ListedRegistration::Of(reg);
        item.file = s_FileListFile::Of(file);
        return {RecordNow::There, {}};
    } catch (const CDBException& e) {
        return UnreadRecord(rID, e);
    }
}

} // namespace zq::files
