// CRelDropTarget over the shared record drop target.
#include "ui/frames/CRelDropTarget.h"

#include "ui/grid/DragRecords.h"
#include "ui/grid/RecordDropTarget.h"

#include <QWidget>

bool CRelDropTarget::Register(QWidget* window, zq::win::MsgTarget* notify)
{
    if (!window || !notify)
        return false;
    // The target belongs to the window and goes with it.
    auto* target = new zq::grid::CRecordDropTarget(window, notify);
    target->SetTakeEmptyBlocks(true);
    m_target = target;
    m_format = zq::grid::DragFormatRid();
    return true;
}
