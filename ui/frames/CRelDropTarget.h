// CRelDropTarget: makes a window take records dragged from any list of the
// system. Drags that offer a "ZQRID" block get the copy effect, others none;
// a drop is handed to the receiver as WM_RECORDS_DROPPED (2051) with the
// zq::grid::s_RecordDrop in wParam (its RIDs read by the shared defensive
// parser: whole slots, at most 1000, 1 to 19 digits). A readable block whose
// slots name no RID is handed on as well, with no RIDs, so that the receiver
// can offer its picker; a block of the wrong length is refused quietly.
#pragma once

#include <QPointer>

class QWidget;

namespace zq::grid {
class CRecordDropTarget;
}
namespace zq::win {
class MsgTarget;
}

class CRelDropTarget {
public:
    // Registers `window` as a drop target whose drops go to `notify`; false
    // (keeping nothing) without a window or receiver.
    bool Register(QWidget* window, zq::win::MsgTarget* notify);
    // The number of the clipboard format "ZQRID"; 0 before Register.
    int Format() const { return m_format; }
    bool IsRegistered() const { return !m_target.isNull(); }

private:
    QPointer<zq::grid::CRecordDropTarget> m_target;
    int m_format = 0;
};
