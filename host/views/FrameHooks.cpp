// The framework's hooks in the program.
#include "host/views/FrameHooks.h"

#include "host/HostContext.h"
#include "host/recordops/RecordDeletion.h"
#include "host/views/ViewSlots.h"

#include "core/ExtArrays.h"
#include "core/SelectRow.h"
#include "facade/CDynDatabase.h"
#include "ui/frames/FrameServices.h"
#include "ui/frames/NewRecords.h"
#include "ui/frames/ViewMenu.h"
#include "ui/grid/DragRecords.h"
#include "ui/grid/GridCommands.h"
#include "ui/grid/GridSelection.h"

#include <QMenu>

namespace zq::host::views {

namespace {

// The columns as rows of the "Select views" dialog: the shown ones on its
// "Selected" side in their order; on OK the dialog's order and ticks.
bool ChooseColumns(std::vector<zq::grid::s_GridColumnChoice>& items)
{
    // The column index travels as the row's ID, so a column keeps its identity however the dialog
    // reorders the rows.
    QList<s_SelectRow> rows;
    for (const auto& item : items)
        rows.append(s_SelectRow(item.index, item.title, item.shown ? 1 : 0, 0, 0));
    // Cancel leaves items as they came: the list is cleared only after the dialog has returned OK.
    if (!Slot59_SelectViews(&rows))
        return false;
    // Rebuilt wholly from the rows, whose order is now the column order. A row with ID 4, ticked
    // and placed first, comes back as the first entry with index 4 and shown true.
    items.clear();
    for (const s_SelectRow& row : rows)
        items.push_back({static_cast<int>(row.ID), row.ticked != 0, row.text});
    return true;
}

bool FillMenu(QMenu* menu, QWidget* target, int viewID)
{
    s_DynFunctionParam param {};
    param.viewID = viewID;
    param.mode = 0;
    param.place = DYNPLACE_MENU;
    param.target = target;
    return Reg().functions.FillMenu(menu, &param);
}

// A view's menu lives with the module that registered the view.
const s_DynMenuResource* ViewMenuResource(const s_DynView& view)
{
    // The class is the key when the view has one; otherwise the address of its open function
    // stands in, as an address that lies in the registering module.
    const void* owner = view.viewClass ? static_cast<const void*>(view.viewClass) : reinterpret_cast<const void*>(view.open);
    return Reg().modules.FindMenuResource(view.menuID, owner);
}

} // namespace

// Both RID converters capture the facade as a raw pointer, so RemoveFrameHooks has to run before
// that facade is destroyed.
void InstallFrameHooks(CDynDatabase* facade)
{
    zq::grid::SetRIdToRidConverter([facade](std::int64_t rID) {
        // Text that does not pass IsRIDText becomes an empty string, so the grid gets either a
        // well-formed RID or nothing.
        const QString rid = facade->rID2RID(rID, true);
        return ::IsRIDText(rid) ? rid : QString();
    });
    zq::grid::SetRidToRIdConverter([facade](const QString& rid) { return facade->RID2rID(rid, true); });
    zq::grid::SetDragFormats(Context().ddrid, Context().ddridinfo);
    zq::grid::SetColumnSelector(ChooseColumns);
    zq::frames::SetMenuFiller(FillMenu);
    zq::frames::SetNewRecordDiscarder(zq::host::recordops::DiscardNewRecord);
    zq::frames::SetMenuResourceSource(ViewMenuResource);
}

// Clears the converters that hold the facade along with the other callbacks; the drag formats stay
// as they were set.
void RemoveFrameHooks()
{
    zq::grid::SetRIdToRidConverter(nullptr);
    zq::grid::SetRidToRIdConverter(nullptr);
    zq::grid::SetColumnSelector(nullptr);
    zq::frames::SetMenuFiller(nullptr);
    zq::frames::SetNewRecordDiscarder(nullptr);
    zq::frames::SetMenuResourceSource(nullptr);
}

} // namespace zq::host::views
