// The list views' grid set-up, layout and context menu.
#include "modules/accounts/ListViewSupport.h"

#include "modules/accounts/AccountsModule.h"

#include "core/CIniFile.h"
#include "protocol/DynMessageTables.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridCommands.h"

namespace zq::accounts {

namespace {

QString ListLayoutSection(QWidget* view, int viewID)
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

void InitListGrid(CExtGrid& grid, zq::grid::s_GridColumn* columns)
{
    s_DynServices* s = State().services;
    const int mark = s && s->GetOptionInt ? s->GetOptionInt(u"grid_true_check") : 0;
    columns[0].flags |= (mark & 0xFFFF) << 16;
    columns[0].askToggle = 1;
    if (s && s->GetOptionHandle)
        grid.SetImageList(reinterpret_cast<const zq::win::ImageList*>(s->GetOptionHandle(u"igrid")));
    grid.SetToolTips(true, 5000);
    grid.Init(columns, true, 700, true);
}

void LoadListLayout(CExtGrid& grid, QWidget* view, int viewID)
{
    const CIniFile ini(zq::dyn::GuiIniPath(State().services));
    grid.LoadLayout(ini, ListLayoutSection(view, viewID));
}

void SaveListLayout(CExtGrid& grid, QWidget* view, int viewID)
{
    CIniFile ini(zq::dyn::GuiIniPath(State().services));
    grid.SaveLayout(ini, ListLayoutSection(view, viewID));
}

void ShowListMenu(CExtGrid& grid, QWidget* view, const QPoint& globalPos, int viewID, int parentFunction)
{
    s_DynServices* s = State().services;
    if (!s || !s->ShowFunctionMenu)
        return;
    if (globalPos.x() >= 0 || globalPos.y() >= 0) {
        const QPoint at = grid.mapFromGlobal(globalPos);
        if (zq::grid::ExtGridContextMenu(grid, at.x(), at.y(), view))
            return;
        int row = -1, column = -1;
        grid.HitTest(at, row, column);
        if (row < 1 || column < 1)
            return;  // not over the header row or the row numbers
    }
    s->ShowFunctionMenu(view, globalPos.x(), globalPos.y(), DYNPLACE_POPUP, viewID, parentFunction);
}

} // namespace zq::accounts
