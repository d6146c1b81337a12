// The right-click menus of views with a grid.
#include "ui/frames/GridFunctionMenu.h"

#include "platform/qtlayer/MenuForNoRow.h"
#include "protocol/DynProtocol.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/FinishCellEdits.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridCommands.h"

#include <QContextMenuEvent>
#include <QPointer>
#include <QPoint>

using zq::frames::FunctionMenuAt;

namespace {

// Whether the function menu belongs where the grid's own menu did not show.
bool FunctionMenuHere(CExtGrid& grid, const QPoint& at, FunctionMenuAt where)
{
    switch (where) {
    case FunctionMenuAt::Anywhere:
        return true;
    case FunctionMenuAt::Nowhere:
        return false;
    case FunctionMenuAt::DataCell:
        // The list's body: its rows and the empty room below and beside them
        // (an empty list is all room, where New is what the menu offers), not
        // the header row, the row numbers or the scroll bars.
        return grid.viewport()->geometry().contains(at);
    }
    return false;
}

// Whether a right click at `at` (the grid's coordinates) is on a row: on one
// of its cells, where the right press makes that row the current one.
bool OnRow(CExtGrid& grid, const QPoint& at)
{
    int row = -1, column = -1;
    grid.HitTest(at, row, column);
    return row >= 1 && column >= 1 && grid.Data().IsValidRow(row - 1);
}

// The window whose commands the view's are: its frame (a record window, a
// view's window of the main window), else its top-level window.
QWidget* CommandWindowOf(QWidget* view)
{
    if (auto* frame = dynamic_cast<QWidget*>(zq::frames::ParentFrame(view)))
        return frame;
    return view->window();
}

class CGridMenuFilter : public QObject
{
public:
    CGridMenuFilter(s_DynServices* services, CExtGrid& grid, QWidget* view, FunctionMenuAt at)
        : QObject(view), m_services(services), m_grid(&grid), m_view(view), m_at(at)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_view || event->type() != QEvent::ContextMenu || !m_grid)
            return QObject::eventFilter(watched, event);
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        const QPoint global = menuEvent->reason() == QContextMenuEvent::Mouse ? menuEvent->globalPos() : QPoint(-1, -1);
        ShowGridFunctionMenu(m_services, *m_grid, m_view, global, 0, 0, m_at);
        event->accept();
        return true;
    }

private:
    s_DynServices* m_services;
    QPointer<CExtGrid> m_grid;
    QWidget* m_view;
    FunctionMenuAt m_at;
};

} // namespace

bool ShowGridFunctionMenu(s_DynServices* services, CExtGrid& grid, QWidget* view, const QPoint& globalPos, int viewID,
                          int parentFunction, FunctionMenuAt at)
{
    // The menus' commands read or change what the window shows, as its own
    // commands do: a cell being typed in is taken first, as the window takes
    // it. Where the user keeps a value the list refused, no menu shows.
    if (!zq::frames::FinishCellEdits(CommandWindowOf(view)))
        return true;
    bool onRow = false;
    if (globalPos.x() >= 0 || globalPos.y() >= 0) {
        const QPoint local = grid.mapFromGlobal(globalPos);
        if (zq::grid::ExtGridContextMenu(grid, local.x(), local.y(), view))
            return true;
        if (!FunctionMenuHere(grid, local, at))
            return false;
        onRow = OnRow(grid, local);
    } else if (at == FunctionMenuAt::Nowhere) {
        return false;
    } else {
        onRow = grid.Data().IsValidRow(grid.GetCurRow());
    }
    if (!services || !services->ShowFunctionMenu)
        return false;
    // Away from the rows what acts on one has none to act on: the menu shows
    // it disabled (the same menu, with what needs no row).
    const zq::win::MenuForNoRow forNoRow(view, !onRow);
    services->ShowFunctionMenu(view, globalPos.x(), globalPos.y(), DYNPLACE_POPUP, viewID, parentFunction);
    return true;
}

void InstallGridFunctionMenu(s_DynServices* services, CExtGrid& grid, QWidget* view, FunctionMenuAt at)
{
    view->installEventFilter(new CGridMenuFilter(services, grid, view, at));
}
