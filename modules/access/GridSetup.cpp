// The shared set-up of the access administration grids.
#include "modules/access/GridSetup.h"

#include "modules/access/GuardModule.h"

#include "core/CIniFile.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/WindowHelpers.h"
#include "ui/grid/CExtGrid.h"

namespace zq::guard {

namespace {

// Prepares the administration grids, fills, extends and shortens them by record key, and keeps
// their layout. SetUpGrid loads the layout last and SaveGridLayout writes it back; both use the
// file named by the host option guipath and the section found for the view, so both need the same
// view. Row contents come from the caller's callback, which receives only a row index, so the key
// is stored in the row before each call.
CIniFile LayoutFile()
{
    QString guiPath;
    if (s_DynServices* s = State().services)
        s->GetOptionString(&guiPath, u"guipath");
    return CIniFile(guiPath);
}

} // namespace

zq::grid::s_GridColumn GridColumn(const char16_t* title, int domain, int width, bool editable, int flags)
{
    zq::grid::s_GridColumn c;
    c.SetTitle(QString::fromUtf16(title));
    c.domain = domain;
    c.width = width;
    c.editable = editable ? 1 : 0;
    c.flags = flags;
    c.askToggle = domain == zq::grid::GD_CHECK ? 1 : 0;
    return c;
}

int CheckMarkOption()
{
    s_DynServices* s = State().services;
    return s ? s->GetOptionInt(u"grid_true_check") : 0;
}

QString GridLayoutName(QWidget* view)
{
    QString section;
    if (s_DynServices* s = State().services)
        s->GetViewSection(&section, s->GetViewID(view));
    return section;
}

void SetUpGrid(CExtGrid& grid, QWidget* view, const std::vector<zq::grid::s_GridColumn>& columns, int firstWidth,
               bool emptyLastLine)
{
    if (s_DynServices* s = State().services)
        grid.SetImageList(reinterpret_cast<const zq::win::ImageList*>(s->GetOptionHandle(u"igrid")));
    grid.SetToolTips(true, 5000);
    // Init gets a bare pointer without a count, so the vector must carry its own empty end column.
    // The saved layout is loaded afterwards, onto columns that already exist.
    grid.Init(columns.data(), true, firstWidth, emptyLastLine);
    grid.LoadLayout(LayoutFile(), GridLayoutName(view));
}

void SaveGridLayout(const CExtGrid& grid, QWidget* view)
{
    CIniFile ini = LayoutFile();
    grid.SaveLayout(ini, GridLayoutName(view));
}

void RefillGrid(CExtGrid& grid, const std::vector<std::int64_t>& keys, const FillGridRow& fill)
{
    CExtWaitCursor wait;
    grid.SaveViewState();
    {
        CExtGridRedrawLock lock(grid);
        grid.SetRowCount(static_cast<int>(keys.size()));
        int row = 0;
        for (const std::int64_t key : keys) {
            // With keys 5, 6, 7 and record 6 gone, 6 is tried in row 1, the callback removes that
            // row, and 7 then takes row 1.
            grid.Data().GetRow(row).key = key;
            // A record that is gone leaves its row to the next one.
            if (fill(row))
                ++row;
        }
    }
    grid.RestoreViewState();
    if (grid.GetCurRow() < 0 && grid.Data().RowCount() > 0)
        grid.SetCurRow(0);
}

void AppendGridRow(CExtGrid& grid, std::int64_t key, const FillGridRow& fill)
{
    const int row = grid.AddRow();
    grid.Data().GetRow(row).key = key;
    // The callback has already removed the row here, so its index must not be made current.
    if (!fill(row))
        return;
    grid.SetCurRow(row);
    grid.setFocus(Qt::OtherFocusReason);
}

void RemoveGridRows(CExtGrid& grid, const std::vector<zq::grid::s_GridSelItem>& items,
                    const std::function<void(std::int64_t key)>& forget)
{
    CExtGridRedrawLock lock(grid);
    for (const zq::grid::s_GridSelItem& item : items) {
        forget(item.rowKey);
        // Found by key each time, because every removal can shift the indexes. A key without a row
        // has still been passed to `forget`.
        const int row = grid.Data().FindRow(item.rowKey);
        if (row >= 0)
            grid.RemoveRow(row);
    }
}

} // namespace zq::guard
