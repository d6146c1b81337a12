// DragViewSelection and DragGridSelection: a list view's answer to
// WM_GRID_BEGINDRAG, the records of its selection dragged from its own grid.
#pragma once

#include "platform/qtlayer/WinTypes.h"

#include <cstdint>

class CExtGrid;
class CItemFormView;
struct s_DynServices;

// Drags the rIDs of the view's selection (in selection order) as records of
// `table`, linked to `sourceRID` through `relation`, with the drag's option
// and flags as DragRecords takes them. False, and nothing dragged, when the
// drag (`sender`, the grid that sent the message) did not start at `grid`.
bool DragViewSelection(CItemFormView& view, const CExtGrid& grid, zq::win::WPARAM sender, std::int64_t sourceRID,
                       std::int64_t table, std::int64_t relation, std::int32_t option, std::int32_t flags);

// Drags the rIDs of the grid's selection (or of the rows marked in
// `checkColumn`, as ExtGridSelectionToRIDs takes them) as a block in the
// drag format the option "ddrid" names (the RID format when it names none;
// `services` may be null). False, and nothing dragged, when the drag did not
// start at `grid` or there is nothing to drag.
bool DragGridSelection(CExtGrid& grid, zq::win::WPARAM sender, int checkColumn, s_DynServices* services);
