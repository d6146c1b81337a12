// The grid layout and context menu of the note lists.
#include "modules/notes/NoteViewSupport.h"

#include "modules/notes/CTabNoteView.h"
#include "modules/notes/NotesModule.h"
#include "modules/notes/NotesTables.h"

#include "platform/qtlayer/CommandRouting.h"
#include "ui/frames/CItemFormView.h"
#include "ui/frames/GridFunctionMenu.h"
#include "ui/frames/GridLayoutStore.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridCommands.h"

namespace zq::notes {

// Gives the note lists one common way to load and save grid layouts, open the context menu and
// handle the reminder commands. Layout and menu calls pass the module's current services on to the
// shared grid helpers. The command pair first asks whether an ID is a reminder command, then works
// on the view's selection.
void LoadNoteGridLayout(CExtGrid& grid, QWidget* view, int viewID)
{
    LoadViewGridLayout(grid, State().services, view, viewID);
}

void SaveNoteGridLayout(CExtGrid& grid, QWidget* view, int viewID)
{
    SaveViewGridLayout(grid, State().services, view, viewID);
}

void ShowNoteFunctionMenu(QWidget* view, CExtGrid& grid, const QPoint& globalPos, int parentID)
{
    ShowGridFunctionMenu(State().services, grid, view, globalPos, 0, parentID);
}

bool NoteReminderCommandState(CItemFormView& view, unsigned id, zq::win::CmdState& state)
{
    if (!IsReminderCommand(static_cast<int>(id)))
        return false;
    state.enabled = view.GetSelectedCount() > 0;
    return true;
}

bool RunNoteReminderCommand(CItemFormView& view, unsigned id)
{
    if (!IsReminderCommand(static_cast<int>(id)))
        return false;
    std::vector<std::int64_t> selected;
    // The selection is passed on as registration IDs. With nothing selected no note is touched,
    // yet the command still counts as handled.
    if (view.GetSelectedRIDs(selected) > 0) {
        CExtIDArray rIDs(selected.begin(), selected.end());
        CTabNoteView::CloseReminder(rIDs, static_cast<int>(id));
    }
    return true;
}

} // namespace zq::notes
