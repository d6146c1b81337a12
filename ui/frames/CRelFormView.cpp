// CRelFormView: the record commands of the related-record lists.
#include "ui/frames/CRelFormView.h"

#include "ui/frames/FrameIds.h"
#include "ui/frames/FrameServices.h"

using namespace zq::frames;
using zq::win::UINT;

CRelFormView::CRelFormView(QWidget* parent)
    : CItemFormView(parent)
{
}

bool CRelFormView::GetSelectedRIDs(ZqIDList& rIDs)
{
    std::vector<zq::grid::s_GridSelItem> items;
    int current = -1;
    GetSelection(items, current);
    for (const zq::grid::s_GridSelItem& item : items)
        rIDs.Add(item.rowRID);
    return !items.empty();
}

bool CRelFormView::onCommandState(UINT id, zq::win::CmdState& state)
{
    if (id == CmdDelete)
        return false;
    return CItemFormView::onCommandState(id, state);
}

bool CRelFormView::onCommand(UINT id)
{
    switch (id) {
    case CmdDelete:
        return false;
    case CmdFindRid:
        FindRidUntilFound();
        return true;
    case CmdChangeOwner:
        ChangeOwner();
        return true;
    default:
        return CItemFormView::onCommand(id);
    }
}

void CRelFormView::FindRidUntilFound()
{
    // The entry refuses an empty text and what is no RID itself.
    while (findRid.Enter(QString(), 0)) {
        if (Find(1, findRid.Get()))
            return;
    }
}

void CRelFormView::ChangeOwner()
{
    ZqIDList rIDs;
    if (!GetSelectedRIDs(rIDs))
        return;
    s_DynServices* s = Services();
    if (!s || !s->RID_Chown)
        return;
    s->RID_Chown(&rIDs, 1);
    NotifyRecordsChanged(rIDs);
}
