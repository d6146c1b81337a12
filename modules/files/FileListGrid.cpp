// The document list's columns, cells, layout and menu.
#include "modules/files/FileListGrid.h"

#include "modules/files/DocumentType.h"
#include "modules/files/FilesModule.h"
#include "modules/files/FilesTables.h"

#include "core/CIniFile.h"
#include "facade/CDynDatabase.h"
#include "ui/frames/FrameServices.h"
#include "ui/frames/RecordTexts.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridColumn.h"
#include "ui/grid/GridCommands.h"

#include <array>

namespace zq::files {

namespace {

constexpr zq::win::COLORREF FileRowChecked = 0xFFA0A0;
constexpr zq::win::COLORREF FileRowDeleted = 0x8080FF;
constexpr zq::win::COLORREF FileRowPlain = 0xFFFFFF;

QString FileLayoutSection(QWidget* view, int viewID)
{
    s_DynServices* s = State().services;
    int id = s && s->GetViewID ? s->GetViewID(view) : 0;
    if (id == 0)
        id = viewID;
    QString section;
    if (s && s->GetViewSection)
        s->GetViewSection(&section, id);
    return section;
}

} // namespace

void InitFileListGrid(CExtGrid& grid)
{
    using namespace zq::grid;
    s_DynServices* s = State().services;
    const int mark = s && s->GetOptionInt ? s->GetOptionInt(u"grid_true_check") : 0;
    std::array<s_GridColumn, FileColumnCount + 1> columns = {
        MakeGridColumn(u"Check", 18, GD_CHECK, 400, true, (mark & 0xFFFF) << 16),
        MakeGridColumn(u"Security", -1, GD_EDITTEXT, 400, false),
        MakeGridColumn(u"Write permission", 19, GD_EDITTEXT, 400, false),
        MakeGridColumn(u"Icon", DocumentPicture, GD_PICTURE, 400, false, 1),
        MakeGridColumn(u"Name", -1, GD_ACTION, 5000, true, EditByDblClick),
        MakeGridColumn(u"Type", -1, GD_ACTION, 2000, false),
        MakeGridColumn(u"Size", -1, GD_EDITTEXT, 1000, false),
        MakeGridColumn(u"Last changed", -1, GD_DATE, 1500, false, 4),
        s_GridColumn {},
    };
    // The list hears of a toggled check before it is shown.
    columns[FileColCheck].askToggle = 1;
    if (s && s->GetOptionHandle)
        grid.SetImageList(reinterpret_cast<const zq::win::ImageList*>(s->GetOptionHandle(u"igrid")));
    grid.SetToolTips(true, 5000);
    grid.Init(columns.data(), true, 700, true);
}

void FillFileListRow(CExtGrid& grid, int gridRow, const s_FileListRow& row)
{
    if (!grid.Data().IsValidRow(gridRow))
        return;
    zq::grid::s_GridRow& data = grid.Data().GetRow(gridRow);
    data.key = row.file.ID;
    data.rID = row.registration.ID != 0 ? row.registration.ID : row.file.REG_ID;
    const s_Registration& reg = row.registration;
    grid.SetRowBackColor(gridRow, row.checked ? FileRowChecked : reg.IsDeleted() ? FileRowDeleted : FileRowPlain);
    const zq::frames::s_RecordTexts texts = zq::frames::RecordTextsOf(reg);
    const bool folder = reg.OTYPE == FolderObjectType;
    const int icon = folder ? FolderPicture : DocumentPicture;
    const QString type = folder ? QStringLiteral("Directory")
                                : DocumentTypeOf(ExtensionOf(row.file.NAME), false).name;
    grid.SetCell(gridRow, FileColCheck, &row.checked);
    grid.SetCell(gridRow, FileColSecurity, texts.rights);
    grid.SetCell(gridRow, FileColWritePermission, texts.state);
    grid.SetCell(gridRow, FileColIcon, &icon);
    grid.SetCell(gridRow, FileColName, row.file.NAME);
    grid.SetCell(gridRow, FileColType, type);
    grid.SetCell(gridRow, FileColSize, QString::number(row.file.SIZE));
    grid.SetCell(gridRow, FileColLastChanged, reg.DATA_CHANGE);
}

bool ReadFileListRow(std::int64_t rID, s_FileListRow& row)
{
    FilesState& s = State();
    if (!s.facade || !s.files || rID <= 0)
        return false;
    CExtDatabase& db = s.facade->m_database;
    s_FileListRow read;
    s.facade->rID2RElem(rID, read.registration, true);
    if (read.registration.ID != rID || read.registration.OID != FileTableID)
        return false;
    const std::int64_t id = s.facade->RElem2ID(read.registration, true);
    if (id <= 0 || !s.files->DirectAccess(db, id, read.file) || read.file.ID != id)
        return false;
    s.facade->m_tabObjectType.Find(db, read.registration.OID, read.registration.OTYPE, &read.objectType);
    read.checked = row.checked;
    read.link = row.link;
    row = read;
    return true;
}

void LoadFileListLayout(CExtGrid& grid, QWidget* view, int viewID)
{
    const CIniFile ini(zq::frames::GuiPath());
    grid.LoadLayout(ini, FileLayoutSection(view, viewID));
}

void SaveFileListLayout(CExtGrid& grid, QWidget* view, int viewID)
{
    CIniFile ini(zq::frames::GuiPath());
    grid.SaveLayout(ini, FileLayoutSection(view, viewID));
}

void ShowFileFunctionMenu(QWidget* view, CExtGrid& grid, const QPoint& globalPos)
{
    s_DynServices* s = State().services;
    if (!s || !s->ShowFunctionMenu)
        return;
    const QPoint at = grid.mapFromGlobal(globalPos);
    if (zq::grid::ExtGridContextMenu(grid, at.x(), at.y(), view))
        return;
    int row = -1, column = -1;
    grid.HitTest(at, row, column);
    if (row < 1 || column < 1 || grid.GetCurRow() < 0)
        return;
    s->ShowFunctionMenu(view, globalPos.x(), globalPos.y(), DYNPLACE_POPUP, 0, 0);
}

} // namespace zq::files
