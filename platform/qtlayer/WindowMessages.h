// The system's window messages among views, dialogs and threads: direct sends
// (the parameters may point into the sender's stack), posted messages that
// arrive later through the receiver's event loop, and thread messages handed
// to the user-interface thread.
#pragma once

#include "platform/qtlayer/WinTypes.h"

#include <cstdint>
#include <functional>

class QObject;

namespace zq::win {

// Messages of the system (the numbers stay: modules and stored data use them).
enum : UINT {
    WM_CLOSE_WINDOW = 0x0010,
    WM_COMMAND_ID = 0x0111,
    WM_RELLIST_RELAYOUT = 1801,
    WM_GRID_GETTEXT = 2000,
    WM_GRID_FILLCHOICES = 2001,
    WM_GRID_CELLCHANGED = 2002,
    WM_GRID_ROWCHANGE = 2003,
    WM_RECORD_CHANGED = 2006,
    WM_SELECTROW_CHECK = 2011,
    WM_GRID_BEGINDRAG = 2012,
    WM_SHOW_CLIP = 2015,
    WM_GRID_MOUSEMOVE = 2017,
    WM_TOOL_RELOAD = 2018,
    WM_VIEW_SHOWRECORD = 2019,
    WM_VIEW_QUERY = 2020,
    WM_GRID_ENDEDIT = 2024,
    WM_RECORDS_DROPPED = 2051,
    WM_TASK_DATECHANGED = 37029,
};

// Anything that answers the system's messages: views, frames, grids, dialogs.
class MsgTarget {
public:
    virtual ~MsgTarget() = default;
    virtual LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

// Direct call on the caller's thread; 0 when there is no target or the
// window procedure threw (the exception is reported, ExceptionGuard.h).
LRESULT sendMsg(MsgTarget* target, UINT msg, WPARAM wParam, LPARAM lParam);

// Queues the message for the receiver's thread; the receiver must also be a
// MsgTarget. A receiver destroyed before delivery drops the message.
// False when the receiver is null or is no MsgTarget.
bool postMsg(QObject* receiver, UINT msg, WPARAM wParam, LPARAM lParam);

// WM_VIEW_SHOWRECORD has one form wherever it is sent: the rID's low 32 bits
// in wParam, its high 32 bits in lParam (no pointer, nothing to outlive the
// call). The view selects and shows the record, or shows nothing.
LRESULT sendShowRecord(MsgTarget* target, std::int64_t rID);
// The rID of a WM_VIEW_SHOWRECORD.
std::int64_t showRecordRID(WPARAM wParam, LPARAM lParam);

// True on the thread that owns the widgets (always false without an application).
bool isUiThread();

// Thread messages: any thread may post them; the handlers run on the
// user-interface thread, in the order they were added, until one answers true.
using UiThreadMsgHandler = std::function<bool(UINT msg, WPARAM wParam, LPARAM lParam)>;
int addUiThreadMsgHandler(UiThreadMsgHandler handler);  // returns a handle
void removeUiThreadMsgHandler(int handle);
bool postUiThreadMsg(UINT msg, WPARAM wParam, LPARAM lParam);  // false without an application

} // namespace zq::win
