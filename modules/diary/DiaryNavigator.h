// IDiaryNavigator: what the day grid of a diary frame offers the day and
// month views beside it: the current day and filter, and moving the day.
#pragma once

#include "modules/diary/DiaryFilter.h"

#include "core/CTimestamp.h"

class QWidget;

namespace zq::diary {

// Commands a diary frame hands to its page view.
enum : unsigned { CmdDayChanged = 43006, CmdFilterChanged = 43007 };

class IDiaryNavigator
{
public:
    virtual ~IDiaryNavigator() = default;
    // The selected day at 00:00; null when the calendar does not exist.
    virtual CTimestamp GetCurrentDay() const = 0;
    // The selected filter; without one "No filter selected" is shown and an
    // empty filter (which loads nothing) is returned.
    virtual s_DiaryFilter GetCurrentFilter() = 0;
    // Selects the day; with `notify` the frame is told (43006).
    virtual void SetCurrentDay(const CTimestamp& day, bool notify) = 0;
};

// The navigator of the frame the view lies in; null when there is none.
IDiaryNavigator* FindDiaryNavigator(QWidget* view);

} // namespace zq::diary
