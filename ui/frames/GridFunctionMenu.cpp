#include "ui/frames/GridFunctionMenu.h"

#include "protocol/DynProtocol.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridCommands.h"

#include <QPoint>

void ShowGridFunctionMenu(s_DynServices* services, CExtGrid& grid, QWidget* view, const QPoint& globalPos, int viewID,
                          int parentFunction)
{
    if (!services || !services->ShowFunctionMenu)
        return;
    if (globalPos.x() >= 0 || globalPos.y() >= 0) {
        const QPoint at = grid.mapFromGlobal(globalPos);
        if (zq::grid::ExtGridContextMenu(grid, at.x(), at.y(), view))
            return;
        int row = -1, column = -1;
        grid.HitTest(at, row, column);
        if (row < 1 || column < 1)
            return;  // not over the header row or the row numbers
    }
    services->ShowFunctionMenu(view, globalPos.x(), globalPos.y(), DYNPLACE_POPUP, viewID, parentFunction);
}
