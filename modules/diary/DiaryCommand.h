// OnDiaryCommand: the commands the three diary views share (new, delete,
// open, shares, translations, record details, new task, complete). A view
// hands a command to it after its own, while its current day lies inside
// the period its CDiaryBase holds.
#pragma once

#include "platform/qtlayer/CommandRouting.h"

class CDiaryBase;
class CTimestamp;
class QWidget;
struct s_DiarySegment;

namespace zq::diary {

enum : unsigned {
    CmdNew = 33050,
    CmdDelete = 33052,
    CmdOpen = 33055,
    CmdShares = 33058,
    CmdTranslations = 33059,
    CmdRecordDetails = 33065,
    CmdNewTask = 37022,
    CmdNewRecurrentTask = 37023,
    CmdComplete = 37026,
};

// `current` is the segment under the view's selection (rID 0: none),
// `cellTime` the selected cell's date and time. With `state` set the call is
// an update query that fills it; without, the command runs. 1 when the
// command is one of the table's (answered or run), else 0.
int OnDiaryCommand(CDiaryBase* data, const s_DiarySegment* current, const CTimestamp* cellTime, int viewID,
                   QWidget* view, unsigned commandID, zq::win::CmdState* state);

} // namespace zq::diary
