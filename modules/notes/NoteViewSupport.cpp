// The grid layout and context menu of the note lists.
#include "modules/notes/NoteViewSupport.h"

#include "modules/notes/CTabNoteView.h"
#include "modules/notes/NotesModule.h"
#include "modules/notes/NotesTables.h"

#include "core/CIniFile.h"
#include "platform/qtlayer/CommandRouting.h"
#include "ui/frames/CItemFormView.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridCommands.h"

namespace zq::notes {

namespace {

QString NoteLayoutFile()
{
    QString path;
    if (s_DynServices* s = State().services)
        s->GetOptionString(&path, u"guipath");
    return path;
}

QString NoteLayoutSection(QWidget* view, int viewID)
{
    s_DynServices* s = State().services;
    int id = s && s->GetViewID ? s->GetViewID(view) : 0;
    if (id == 0)
        id = viewID;
    QString section;
    if (s && s->GetViewSection)
        s->GetViewSection(&section, id);
    return section;
}

} // namespace

void LoadNoteGridLayout(CExtGrid& grid, QWidget* view, int viewID)
{
    const CIniFile ini(NoteLayoutFile());
    grid.LoadLayout(ini, NoteLayoutSection(view, viewID));
}

void SaveNoteGridLayout(CExtGrid& grid, QWidget* view, int viewID)
{
    CIniFile ini(NoteLayoutFile());
    grid.SaveLayout(ini, NoteLayoutSection(view, viewID));
}

void ShowNoteFunctionMenu(QWidget* view, CExtGrid& grid, const QPoint& globalPos, int parentID)
{
    s_DynServices* s = State().services;
    if (!s || !s->ShowFunctionMenu)
        return;
    if (globalPos.x() >= 0 || globalPos.y() >= 0) {
        const QPoint at = grid.mapFromGlobal(globalPos);
        if (zq::grid::ExtGridContextMenu(grid, at.x(), at.y(), view))
            return;
        int row = -1, column = -1;
        grid.HitTest(at, row, column);
        // Not over the header row or the row numbers.
        if (row < 1 || column < 1)
            return;
    }
    s->ShowFunctionMenu(view, globalPos.x(), globalPos.y(), DYNPLACE_POPUP, 0, parentID);
}

bool NoteReminderCommandState(const CExtGrid& grid, unsigned id, zq::win::CmdState& state)
{
    if (!IsReminderCommand(static_cast<int>(id)))
        return false;
    state.enabled = grid.GetCurRow() >= 0;
    return true;
}

bool RunNoteReminderCommand(CItemFormView& view, unsigned id)
{
    if (!IsReminderCommand(static_cast<int>(id)))
        return false;
    std::vector<std::int64_t> selected;
    if (view.GetSelectedRIDs(selected) > 0) {
        CExtIDArray rIDs(selected.begin(), selected.end());
        CTabNoteView::CloseReminder(rIDs, static_cast<int>(id));
    }
    return true;
}

} // namespace zq::notes
