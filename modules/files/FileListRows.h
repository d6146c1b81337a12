// The document list of the file manager: one row per listed record with
// what it shows of its registration and its JFILE3 row; the grid of eight columns; and the statements that
// read such rows.
#pragma once

#include "moduletables/CDAOTabFile3.h"

#include "catalogue/CDAOTabObjectRelation2.h"
#include "catalogue/CDAOTabRegistration.h"
#include "facade/RecordChangeNow.h"
#include "ui/frames/ListedRegistration.h"
#include "platform/qtlayer/WinTypes.h"

#include <QString>

#include <cstdint>

class CDynDatabase;
class CExtGrid;
class CRecordsetU;
struct s_DynServices;

namespace zq::files {

enum FileListColumn : int {
    FileColCheck = 0,
    FileColSecurity,
    FileColWritePermission,
    FileColIcon,
    FileColName,
    FileColType,
    FileColSize,
    FileColLastChanged,
    FileColumnCount,
};

// What a listed row keeps of its JFILE3 row: its keys and what its cells
// show, so that a list of 100,000 documents does not hold their
// descriptions and checksums (a document's window reads the record).
struct s_FileListFile {
    std::int64_t ID = 0;
    std::int64_t REG_ID = 0;
    QString NAME;
    std::int32_t SIZE = 0;

    static s_FileListFile Of(const s_File3& file) { return {file.ID, file.REG_ID, file.NAME, file.SIZE}; }
};

// One listed record: a search result, a record of the listed folder (its
// 10105 link is checked when it is listed, not kept) or a row added one by one.
struct s_FileListItem {
    zq::frames::s_ListedRegistration registration;
    s_FileListFile file;
    int checked = 0;
};

// Row colours (0xBBGGRR).
inline constexpr zq::win::COLORREF FileRowDeleted = 0x8080FF;
inline constexpr zq::win::COLORREF FileRowChecked = 0xFFA0A0;
inline constexpr zq::win::COLORREF FileRowPlain = 0xFFFFFF;

// The module's own pictures of the icon column: a document and a folder.
inline constexpr int FileIconImage = 15;
inline constexpr int FolderIconImage = 35;

// The grid of the list: image list "igrid", tooltips for 5000 ms, the eight
// columns (the check mark "grid_true_check"), row selection, a row-number
// column of 700 twips.
void InitFileGrid(CExtGrid& grid, s_DynServices* services);
// The grid's layout in the layout file under the section of the view.
void LoadFileGridLayout(CExtGrid& grid, s_DynServices* services, QWidget* view, int viewID);
void SaveFileGridLayout(CExtGrid& grid, s_DynServices* services, QWidget* view, int viewID);

// What the "Type" column shows: "Directory" for a folder, else the desktop's
// name of the type the file name's extension stands for (empty when unknown).
QString FileTypeName(const s_FileListItem& item);

// Writes the eight cells and the colour of a grid row (row key the JFILE3
// ID, second key the rID).
void FillFileRow(CExtGrid& grid, int gridRow, const s_FileListItem& item);

// The select list of JFILE3 (alias n) and REGISTRATION (alias r), and with
// `withLink` OBJECT_RELATION2 (alias rel).
QString FileSelectList(CDynDatabase& facade, CDAOTabFile3& files, bool withLink);
// Reads one result row of a statement over FileSelectList into `item`, with
// the kind from the cache.
void ReadFileItem(CDynDatabase& facade, CDAOTabFile3& files, CRecordsetU& rs, bool withLink, s_FileListItem& item);
// Reads the document of a registered record (registration directly, the row
// by its ID): There, Gone when the record is gone or not a JFILE3 record,
// Unread when the database could not be read (`item` unchanged).
RecordRead LoadFileItem(CDynDatabase& facade, CDAOTabFile3& files, std::int64_t rID, s_FileListItem& item);

} // namespace zq::files
