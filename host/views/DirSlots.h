// The services slots of the directory tree of a directory frame (17, 18, 19,
// 21) and the two-level search through record links (66). The directory
// slots take any window inside the frame (the view beside the tree) and find
// the tree from it; a window that has no tree is logged and answered with
// nothing.
#pragma once

#include "protocol/DynProtocol.h"

namespace zq::host::views {

int Slot17_InitDirView(std::int64_t table, const ZqIDList* tables, int relLow, int relHigh, int childrenLinkTo,
                       QWidget* frameChild);
void Slot18_MarkDirItem(QWidget* frameChild, std::int64_t rID, int flags);
std::int64_t Slot19_GetDirItem(QWidget* frameChild, int flags);
int Slot21_GetDirRoots(QWidget* frameChild, ZqIDList* out);
int Slot66_SearchDir(const char16_t* select, std::int64_t rID, std::int64_t notRead, int upwards, CIDPairArray* result);

} // namespace zq::host::views
