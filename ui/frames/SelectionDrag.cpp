// A list view's selection dragged from its own grid.
#include "ui/frames/SelectionDrag.h"

#include "protocol/DynProtocol.h"
#include "ui/frames/CItemFormView.h"
#include "ui/grid/DragRecords.h"

#include <QByteArray>

#include <vector>

// Both functions turn away a drag from another grid, collect the rIDs of the selection and hand
// them to the grid's drag code; true means the message was answered here.
bool DragViewSelection(CItemFormView& view, const CExtGrid& grid, zq::win::WPARAM sender, std::int64_t sourceRID,
                       std::int64_t table, std::int64_t relation, std::int32_t option, std::int32_t flags)
{
    if (reinterpret_cast<const CExtGrid*>(sender) != &grid)
        return false;
    std::vector<std::int64_t> rIDs;
    view.GetSelectedRIDs(rIDs);
    zq::grid::DragRecords(sourceRID, rIDs, table, relation, option, flags);
    return true;
}

bool DragGridSelection(CExtGrid& grid, zq::win::WPARAM sender, int checkColumn, s_DynServices* services)
{
    // The sender is compared as an address and not dereferenced here.
    if (reinterpret_cast<const CExtGrid*>(sender) != &grid)
        return false;
    QByteArray block;
    if (!zq::grid::ExtGridSelectionToRIDs(grid, block, checkColumn))
        return false;
    // An option of 0 or below, or no service to ask, leaves the RID format in use.
    const int format = services && services->GetOptionInt ? services->GetOptionInt(u"ddrid") : 0;
    zq::grid::DoDragDropData(format > 0 ? format : zq::grid::DragFormatRid(), block);
    return true;
}
