// Command and window IDs the frames, folder pages and item views share.
#pragma once

#include "platform/qtlayer/WinTypes.h"

namespace zq::frames {

// The page of a folder frame and the first pane of a splitter; the second pane.
inline constexpr int IdFirstPane = 0xE900;
inline constexpr int IdSecondPane = 0xE901;

// Window and control IDs of the frames.
inline constexpr int IdStatusBar = 59393;
inline constexpr int IdRecordBar = 246;
inline constexpr int IdEditBar = 245;
inline constexpr int IdStandardBar = 160;

enum : zq::win::UINT {
    CmdRefresh = 33051,
    CmdDelete = 33052,
    CmdNew = 33050,
    CmdOpen = 33055,
    CmdShares = 33058,
    CmdTranslations = 33059,
    CmdSave = 33060,
    CmdDuplicate = 33063,
    CmdSaveClose = 33064,
    CmdDetails = 33065,
    CmdChangeOwner = 33067,
    CmdFindRid = 33068,
    CmdFindText = 33069,
    CmdSetLanguage = 33070,
    CmdSelectionChanged = 33071,
    CmdUpgrade = 33073,
    CmdHideSelection = 33074,
    CmdCloseQuery = 33076,
    CmdDragRecord = 33077,
    CmdAreaUp = 33080,
    CmdAreaDown = 33081,
    CmdSaveLayout = 33083,
    CmdChildWindow = 33097,
    CmdToolExtension = 33106,
    CmdToolWindow = 33107,
    CmdLock = 33109,
    CmdStatusBar = 59393,
    CmdHelp = 9,
    CmdAbout = 57664,
    CmdEditCopy = 57634,
    CmdEditCut = 57635,
    CmdEditPaste = 57637,
    CmdNextPane = 57680,
    // Directory tree context menu.
    CmdDirReload = 1925,
    CmdDirOpen = 2024,
    CmdDirDelete = 2025,
    CmdDirReset = 2026,
    CmdDirChangeRoot = 2027,
    CmdDirDefaultRoot = 2028,
};

// The record commands that act on the records a view has selected: with
// none selected they have nothing to act on (CmdTarget::hasRecordsFor).
constexpr bool ActsOnSelectedRecords(zq::win::UINT id)
{
    switch (id) {
    case CmdDelete:
    case CmdOpen:
    case CmdShares:
    case CmdTranslations:
    case CmdDetails:
    case CmdChangeOwner:
    case CmdSetLanguage:
        return true;
    default:
        return false;
    }
}

} // namespace zq::frames
