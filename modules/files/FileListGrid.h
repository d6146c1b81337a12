// The document list as the module's lists show it: one row per document or
// folder with its registration, its link to the listed parent and its
// type, in eight columns ("Check", "Security", "Write permission", "Icon",
// "Name", "Type", "Size", "Last changed"), and the grid layout, function
// menu and columns these lists share.
#pragma once

#include "modules/files/FileListRows.h"

#include <QPoint>

class CExtGrid;
class QWidget;

namespace zq::files {

// The same row and columns as the file manager's list.
using s_FileListRow = s_FileListItem;


// The columns, the shared image list "igrid" (the Check column showing the
// mark "grid_true_check", asked before it toggles), tooltips, row selection
// and a first column of 700 twips.
void InitFileListGrid(CExtGrid& grid);

// Writes one grid row (key the file ID, second key the rID): colours
// 0xFFA0A0 for a checked row, 0x8080FF for a registration marked deleted,
// 0xFFFFFF otherwise; the icon is the document or folder picture and the
// type the desktop's type name, or "Directory" for folders.
void FillFileListRow(CExtGrid& grid, int gridRow, const s_FileListRow& row);

// Reads one record of table 101 (registration, JFILE3 row, object type):
// Gone when it has no JFILE3 row, Unread when the read failed.
RecordRead ReadFileListRow(std::int64_t rID, s_FileListRow& row);

// The grid layout in the layout file ("guipath") under the view's section.
void LoadFileListLayout(CExtGrid& grid, QWidget* view, int viewID);
void SaveFileListLayout(CExtGrid& grid, QWidget* view, int viewID);

// The host's function menu for the view at `globalPos` (place 8), unless
// the grid takes the click itself or it is not over the list's body (its
// rows and the empty room below them, an empty list's too).
void ShowFileFunctionMenu(QWidget* view, CExtGrid& grid, const QPoint& globalPos);

} // namespace zq::files
