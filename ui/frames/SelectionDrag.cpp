#include "ui/frames/SelectionDrag.h"

#include "ui/frames/CItemFormView.h"
#include "ui/grid/DragRecords.h"

#include <vector>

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
