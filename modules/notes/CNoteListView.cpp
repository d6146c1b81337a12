// The note lists' shared grid, commands, menus and view query.
#include "modules/notes/CNoteListView.h"

#include "modules/notes/CTabNoteView.h"
#include "modules/notes/NotesModule.h"
#include "modules/notes/NotesTables.h"
#include "modules/notes/NoteViewSupport.h"

#include "platform/qtlayer/ControlIds.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/ViewQueryAnswer.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridCommands.h"
#include "ui/grid/GridSelection.h"

#include <QContextMenuEvent>
#include <QHeaderView>

using namespace zq::notes;
using zq::win::UINT;

// Common ground of the note lists: one grid, registered as the view's list grid, with its layout
// stored under the view ID. A command is offered to the reminder helpers first, then to the cases
// here and last to CItemFormView; messages skip the helpers. The constructor only creates the
// grid, so a derived view places it in a layout of its own and calls LoadGridLayout once the
// columns are set up, as CTabNoteView does after InitNoteGrid.
CNoteListView::CNoteListView(int viewID, QWidget* parent)
    : CItemFormView(parent)
    , m_grid(new CExtGrid(this))
    , m_viewID(viewID)
{
    zq::win::setCtrlId(m_grid, 10001);
    SetListGrid(m_grid);
}

void CNoteListView::GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current)
{
    zq::grid::GetGridSelection(*m_grid, items, current, 0, 0);
}

bool CNoteListView::onCommandState(UINT id, zq::win::CmdState& state)
{
    // The reminder helper is asked first, in the same order as in onCommand, so that an ID it
    // claims is both enabled and run by the reminder code.
    if (NoteReminderCommandState(*this, id, state))
        return true;
    if (id == zq::frames::CmdRefresh) {
        state.enabled = true;
        return true;
    }
    return CItemFormView::onCommandState(id, state);
}

bool CNoteListView::onCommand(UINT id)
{
    if (RunNoteReminderCommand(*this, id))
        return true;
    switch (id) {
    case zq::frames::CmdRefresh:
        // OnRefresh is pure virtual here, so this runs the derived view's own way of reading its
        // rows again.
        OnRefresh();
        return true;
    case zq::frames::CmdSaveLayout:
        SaveGridLayout();
        return false;  // the frame saves its own layout too
    default:
        return CItemFormView::onCommand(id);
    }
}

zq::win::LRESULT CNoteListView::windowProc(UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    switch (msg) {
    case zq::win::WM_VIEW_QUERY:
        return AnswerViewQuery(wParam, lParam, {0, 0, daoNOTE}, *this);
    case zq::win::WM_GRID_ROWCHANGE:
        return 0;  // any row may become current
    default:
        return CItemFormView::windowProc(msg, wParam, lParam);
    }
}

bool CNoteListView::OnContextMenu(const QPoint& globalPos)
{
    ShowContextMenu(globalPos);
    return true;
}

void CNoteListView::ShowContextMenu(const QPoint& globalPos)
{
    ShowNoteFunctionMenu(this, *m_grid, globalPos);
}

void CNoteListView::LoadGridLayout()
{
    LoadNoteGridLayout(*m_grid, this, m_viewID);
}

void CNoteListView::SaveGridLayout()
{
    SaveNoteGridLayout(*m_grid, this, m_viewID);
}
