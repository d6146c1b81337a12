// The files module's registration tables: its views and its commands, each
// ending with an empty row. The module hands a row to the host only when the
// host asks for its ID.
#pragma once

#include "catalogue/TableIds.h"
#include "protocol/DynProtocol.h"

namespace zq::files {

// View and command IDs of the module.
enum : int {
    FileManagerFrameID = 38006,  // also the command that opens it
    FileManagerListID = 38000,
    FileRecordID = 38001,
    RelatedFilesID = 38002,
    StoreFilesCommandID = 38003,
    NewFolderCommandID = 38004,
    ViewFileCommandID = 38005,
};

// The record kinds of JFILE3 and their links.
enum : int { FileObjectType = 1, FolderObjectType = 2 };
inline constexpr std::int64_t FolderContentRelation = 10105;
inline constexpr std::int64_t AttachedFileRelation = 10101;

extern const s_DynView FilesViews[];
extern const s_DynFunction FilesFunctions[];

// The menus of a file's record window (6000) and of the file manager's list
// (6001); null for another ID.
inline constexpr std::int32_t FileRecordMenu = 6000;
inline constexpr std::int32_t FileManagerMenu = 6001;
const s_DynMenuResource* FindViewMenu(std::int32_t menuID);

} // namespace zq::files
