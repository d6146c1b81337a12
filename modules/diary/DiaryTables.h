// The view, function and console command tables of the diary module, and the
// options it declares.
#pragma once

#include "protocol/DynProtocol.h"

namespace zq::diary {

enum : int {
    DiaryFrameView = 43000,
    DiaryDayView = 43001,
    DiaryMonthView = 43002,
    DiaryDayGridView = 43008,
    FnDiary = 43000,
};

const s_DynView* DiaryViews();
const s_DynFunction* DiaryFunctions();
const s_DynCmd* DiaryCommands();

// The options, in the order a request compares them.
inline constexpr const char16_t* DiaryOptions[] = {u"diarycolorbkg", u"dayintfrom", u"dayintuntil", u"daymindiff"};

} // namespace zq::diary
