// What every list of notes does with its grid beyond the rows: the grid's
// layout under the view's section of the layout file, and the context menu
// over the grid (the grid's own menu, else the view's functions over a data
// cell).
#pragma once

#include <QPoint>

class CExtGrid;
class CItemFormView;
class QWidget;
namespace zq::win {
struct CmdState;
}

namespace zq::notes {

// `viewID` stands in for the view's own ID while the host does not know the window.
void LoadNoteGridLayout(CExtGrid& grid, QWidget* view, int viewID);
void SaveNoteGridLayout(CExtGrid& grid, QWidget* view, int viewID);

// The grid's own menu where it has one; over the list's body (its rows and
// the empty room below them) the functions placed in the view's context
// menu; nowhere else. (-1, -1) is the cursor's point, where the view's
// functions are offered at once. `parentID` restricts the menu to the
// functions under that popup (0: all).
void ShowNoteFunctionMenu(QWidget* view, CExtGrid& grid, const QPoint& globalPos, int parentID = 0);

// Clear, Complete and Fail act on the view's selected notes and are enabled
// while it has any. False for any other command.
bool NoteReminderCommandState(CItemFormView& view, unsigned id, zq::win::CmdState& state);
bool RunNoteReminderCommand(CItemFormView& view, unsigned id);

} // namespace zq::notes
