// CItemFormView::GetSelectedRIDs: the records of the view's selection.
#include "ui/frames/CItemFormView.h"

// Gathers the selection into a local list through the virtual GetSelection, ignoring current; the
// result ignores what rIDs already held.
int CItemFormView::GetSelectedRIDs(std::vector<std::int64_t>& rIDs)
{
    std::vector<zq::grid::s_GridSelItem> items;
    int current = -1;
    GetSelection(items, current);
    for (const zq::grid::s_GridSelItem& item : items)
        rIDs.push_back(item.rowRID);
    return items.empty() ? 0 : 1;
}
