// The document list's columns, cells, layout and menu.
#include "modules/files/FileListGrid.h"

#include "modules/files/DocumentType.h"
#include "modules/files/FilesModule.h"
#include "modules/files/FilesTables.h"

#include "core/CIniFile.h"
#include "facade/CDynDatabase.h"
#include "ui/frames/FrameServices.h"
#include "ui/frames/GridFunctionMenu.h"
#include "ui/frames/RecordTexts.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridColumn.h"
#include "ui/grid/GridCommands.h"

#include <array>

namespace zq::files {

// Binds the shared file grid routines to this module's state, so that a list need not pass
// services, facade or table itself. The calls go straight on to the routines behind the file
// manager's list; ReadFileListRow alone tests the state first.
void InitFileListGrid(CExtGrid& grid) { InitFileGrid(grid, State().services); }

void FillFileListRow(CExtGrid& grid, int gridRow, const s_FileListRow& row) { FillFileRow(grid, gridRow, row); }

RecordRead ReadFileListRow(std::int64_t rID, s_FileListRow& row)
{
    FilesState& s = State();
    // The table pointer is set in Connected, so a read before that step, or after unloading,
    // returns the default answer and leaves the row untouched.
    if (!s.facade || !s.files)
        return {};
    return LoadFileItem(*s.facade, *s.files, rID, row);
}

void LoadFileListLayout(CExtGrid& grid, QWidget* view, int viewID)
{
    LoadFileGridLayout(grid, State().services, view, viewID);
}

void SaveFileListLayout(CExtGrid& grid, QWidget* view, int viewID)
{
    SaveFileGridLayout(grid, State().services, view, viewID);
}

void ShowFileFunctionMenu(QWidget* view, CExtGrid& grid, const QPoint& globalPos)
{
    ShowGridFunctionMenu(State().services, grid, view, globalPos, 0, 0, zq::frames::FunctionMenuAt::DataCell);
}

} // namespace zq::files
