// The list views' grid set-up, layout and context menu.
#include "modules/accounts/ListViewSupport.h"

#include "modules/accounts/AccountsModule.h"

#include "ui/frames/GridFunctionMenu.h"
#include "ui/frames/GridLayoutStore.h"
#include "ui/grid/CExtGrid.h"

namespace zq::accounts {

// The columns array must hold at least one column, since the first is changed before the grid
// takes the columns over in Init.
void InitListGrid(CExtGrid& grid, zq::grid::s_GridColumn* columns)
{
    s_DynServices* s = State().services;
    const int mark = s && s->GetOptionInt ? s->GetOptionInt(u"grid_true_check") : 0;
    // The picture number goes into the upper 16 bits and the flags already set stay: 3 adds
    // 0x30000, and 0 (also used when the host has no such option) adds nothing.
    columns[0].flags |= (mark & 0xFFFF) << 16;
    columns[0].askToggle = 1;
    // The option's number is taken as a pointer, so the host must answer "igrid" with an image
    // list.
    if (s && s->GetOptionHandle)
        grid.SetImageList(reinterpret_cast<const zq::win::ImageList*>(s->GetOptionHandle(u"igrid")));
    grid.SetToolTips(true, 5000);
    grid.Init(columns, true, 700, true);
}

void LoadListLayout(CExtGrid& grid, QWidget* view, int viewID)
{
    LoadViewGridLayout(grid, State().services, view, viewID);
}

void SaveListLayout(CExtGrid& grid, QWidget* view, int viewID)
{
    SaveViewGridLayout(grid, State().services, view, viewID);
}

void ShowListMenu(CExtGrid& grid, QWidget* view, const QPoint& globalPos, int viewID, int parentFunction)
{
    ShowGridFunctionMenu(State().services, grid, view, globalPos, viewID, parentFunction);
}

} // namespace zq::accounts
