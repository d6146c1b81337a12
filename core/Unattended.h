// Whether a person would be asked at all (message boxes, core/AppMessageBox).
#pragma once

namespace zq {

// True when the program runs unattended: the process answer is set
// (ZQDESK_ANSWER, SetProcessAnswer). A question whose answer must come from
// a person is then not asked at all.
bool RunsUnattended();

} // namespace zq
