// The grid start, layout, right-click menu and commands of the list views.
#include "modules/opportunities/ListViewSupport.h"

#include "modules/opportunities/DealsModule.h"

#include "catalogue/CDAOTabRegistration.h"
#include "core/CIniFile.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/frames/CItemFormView.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/GridFunctionMenu.h"
#include "ui/frames/SelectionDrag.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"
#include "ui/grid/GridCommands.h"

#include <QPoint>
#include <QWidget>

#include <vector>

namespace zq::deals {

namespace {

// The places of the functions a view's right-click menu and commands offer.
constexpr int ViewPlace = DYNPLACE_POPUP;

// Asks the host on each call, so a changed guipath takes effect at the next load or save.
QString LayoutFile()
{
    QString path;
    State().services->GetOptionString(&path, u"guipath");
    return path;
}

QString ViewSection(int viewID)
{
    QString section;
    State().services->GetViewSection(&section, viewID);
    return section;
}

} // namespace

// The title must end in a null character, as no length is given. The casts narrow silently:
// editable and option have to fit in 0 to 255 and alignment in 16 bits; 256 for editable would be
// stored as 0.
zq::grid::s_GridColumn MakeColumn(const char16_t* title, int image, int domain, int pictureAlignment, int alignment,
                                  int width, int editable, int option, int flags)
{
    zq::grid::s_GridColumn c;
    c.SetTitle(QString::fromUtf16(title));
    c.image = image;
    c.domain = domain;
    c.headerAlignment = pictureAlignment;
    c.alignment = static_cast<std::int16_t>(alignment);
    c.width = width;
    c.editable = static_cast<std::uint8_t>(editable);
    c.askToggle = static_cast<std::uint8_t>(option);
    c.flags = flags;
    return c;
}

int TrueCheckChar()
{
    return State().services->GetOptionInt(u"grid_true_check");
}

// The column table must end with an empty column, as the grid receives a bare pointer without a
// count.
void InitListGrid(CExtGrid& grid, const zq::grid::s_GridColumn* columns)
{
    grid.SetImageList(reinterpret_cast<const zq::win::ImageList*>(State().services->GetOptionHandle(u"igrid")));
    grid.SetToolTips(true, 5000);
    grid.Init(columns, true, 700, true);
}

// Reads the same file and section that SaveGridLayout writes; the view ID picks the section in
// both.
void LoadGridLayout(CExtGrid& grid, int viewID)
{
    const CIniFile ini(LayoutFile());
    grid.LoadLayout(ini, ViewSection(viewID));
}

void SaveGridLayout(const CExtGrid& grid, int viewID)
{
    CIniFile ini(LayoutFile());
    grid.SaveLayout(ini, ViewSection(viewID));
}

void ShowListContextMenu(QWidget* view, CExtGrid& grid, const QPoint& globalPos)
{
    ShowGridFunctionMenu(State().services, grid, view, globalPos, 0, 0, zq::frames::FunctionMenuAt::DataCell);
}

// The result tells the caller whether to go on: CTabProductClsView::onCommand tries this first and
// reaches its own switch after false. State().services must be set.
bool RunViewFunction(QWidget* view, unsigned id)
{
    return State().services->ExecuteFunction(view, static_cast<int>(id), ViewPlace, 0) != 0;
}

// Leaves the state untouched on false, so the caller can ask the item view next, as
// CTabProductClsView::onCommandState does.
bool ListCommandState(unsigned id, zq::win::CmdState& state)
{
    if (id != zq::grid::CmdNewRecord && id != zq::frames::CmdRefresh && id != zq::frames::CmdHideSelection)
        return false;
    state.enabled = true;
    return true;
}

bool DragListSelection(CItemFormView& view, const CExtGrid& grid, zq::win::WPARAM sender, std::int64_t table)
{
    return DragViewSelection(view, grid, sender, 0, table, 0, 0, 1);
}

// The host may leave ShowFunctionMenu unset; then, as without services, no menu appears.
void ShowNewRecordMenu(QWidget* view)
{
    if (s_DynServices* s = State().services; s && s->ShowFunctionMenu)
        s->ShowFunctionMenu(view, -1, -1, DYNPLACE_POPUP, 0, 33086);
}

} // namespace zq::deals
