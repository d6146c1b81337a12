// CRelFormView: the record commands of the related-record lists.
#include "ui/frames/CRelFormView.h"

#include "facade/RecordChangeNow.h"
#include "ui/frames/FinishCellEdits.h"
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

bool CRelFormView::TypingForAGoneRecord()
{
    const std::int64_t parent = GetParentRecord();
    CDynDatabase* db = FacadeDatabase();
    s_Registration now;
    return CellBeingEdited(this) && parent > 0 && db && ReadRecordNow(*db, parent, now).state == RecordNow::Gone;
}

zq::win::LRESULT CRelFormView::windowProc(UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    // A cell being typed for a record that no longer exists stays, to be
    // copied: listed again, the list would close it with what was typed.
    // Its commit is the list's write, which the record's absence refuses.
    if (msg == zq::win::WM_RECORD_CHANGED && TypingForAGoneRecord())
        return 0;
    return CItemFormView::windowProc(msg, wParam, lParam);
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
