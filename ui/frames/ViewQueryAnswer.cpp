// A record list's answer to the host's question what it shows and selects.
#include "ui/frames/ViewQueryAnswer.h"

#include "protocol/DynProtocol.h"
#include "ui/frames/CItemFormView.h"

#include <vector>

// Turns the two message parameters back into pointers and answers through them: the state is
// overwritten, while the list is only appended to, so rIDs already in it stay. The overload for a
// view first collects that view's selection and then calls the span version, so both fill the
// answer alike.
zq::win::LRESULT AnswerViewQuery(zq::win::WPARAM state, zq::win::LPARAM rIDs, const s_ListShows& shows,
                                 std::span<const std::int64_t> selected, std::int32_t count)
{
    if (auto* out = reinterpret_cast<s_DynViewState*>(state)) {
        out->parentRID = shows.parentRID;
        out->reserved = 0;
        out->relIndex = shows.relIndex;
        out->table = shows.table;
        // An explicit count wins over the size of the selection: with two rIDs, a count of 5
        // reports 5 and a count of -1 reports 2.
        out->selCount = count >= 0 ? count : static_cast<std::int32_t>(selected.size());
    }
    if (auto* list = reinterpret_cast<ZqIDList*>(rIDs))
        list->insert(list->end(), selected.begin(), selected.end());
    return 1;
}

zq::win::LRESULT AnswerViewQuery(zq::win::WPARAM state, zq::win::LPARAM rIDs, const s_ListShows& shows,
                                 CItemFormView& view, std::int32_t count)
{
    std::vector<std::int64_t> selected;
    view.GetSelectedRIDs(selected);
    return AnswerViewQuery(state, rIDs, shows, selected, count);
}
