// The tasks module's static tables: its functions (menu commands), its views,
// its options and its preference page.
#pragma once

#include "protocol/DynProtocol.h"

namespace zq::tasks {

// Ends with the row whose id is 0.
extern const s_DynFunction TaskFunctions[];
// Ends with the row whose name is empty.
extern const s_DynView TaskViews[];
// The colours of low, normal and high priority tasks (0x00BBGGRR numbers),
// kept in section ZQTODO of the layout file.
extern const char16_t* const TaskOptions[3];
inline constexpr const char16_t* TaskOptionSection = u"ZQTODO";
inline constexpr int TaskOptionsPageID = 37031;

} // namespace zq::tasks
