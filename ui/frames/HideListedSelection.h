// HideListedSelection: the Hide command of a manager list that holds its
// rows in a CListedRows.
#pragma once

#include "ui/frames/CItemFormView.h"
#include "ui/frames/CTabDir4View.h"
#include "ui/frames/ListedRows.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridTypes.h"

#include <cstdint>
#include <vector>

namespace zq::frames {

// The view's selected rows leave the list (nothing is deleted). When the
// manager's tree (`tree`, may be null) has a node chosen, the node is left
// unchosen but marked, so that a later refresh reads the remaining rows again
// instead of listing the node anew. Nothing happens without a selection.
template <class Row>
void HideListedSelection(CItemFormView& view, CListedRows<Row>& listed, CExtGrid& grid, CTabDir4View* tree = nullptr)
{
    std::vector<zq::grid::s_GridSelItem> items;
    int current = -1;
    view.GetSelection(items, current);
    if (items.empty())
        return;
    if (tree && tree->GetSelectedRecord() != 0) {
        const std::int64_t node = tree->GetSelectedRecord();
        tree->SelectRecord(0);
        tree->MarkRecord(node);
    }
    listed.Hide(grid, items);
}

} // namespace zq::frames
