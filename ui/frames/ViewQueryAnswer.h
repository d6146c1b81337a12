// AnswerViewQuery: what a record list answers when the host asks a view
// what it shows and which records are selected (WM_VIEW_QUERY).
#pragma once

#include "platform/qtlayer/WinTypes.h"

#include <cstdint>
#include <span>

class CItemFormView;

// What a record list answers when the host asks a view what it shows and
// which records are selected (WM_VIEW_QUERY: the state in wParam, the list
// to extend in lParam, either may be absent).
struct s_ListShows {
    std::int64_t parentRID = 0;  // the record the list belongs to, 0 for a manager list
    std::int64_t relIndex = 0;   // the link that ties the rows to the parent
    std::int64_t table = 0;      // the table of the rows
};

// Fills the state with what the list shows and the number of selected rows
// (`count`, or the number of rIDs when it is negative), appends the rIDs of
// the selection, and answers 1 (the query was understood).
zq::win::LRESULT AnswerViewQuery(zq::win::WPARAM state, zq::win::LPARAM rIDs, const s_ListShows& shows,
                                 std::span<const std::int64_t> selected, std::int32_t count = -1);

// The same answer with the rIDs of the view's selection (in selection order).
zq::win::LRESULT AnswerViewQuery(zq::win::WPARAM state, zq::win::LPARAM rIDs, const s_ListShows& shows,
                                 CItemFormView& view, std::int32_t count = -1);
