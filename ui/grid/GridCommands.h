// The grid's right-click menu and its commands: choosing and ordering the
// columns, and checking or unchecking the selected cells of a check column.
#pragma once

#include "platform/qtlayer/WinTypes.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

class CExtGrid;
class QWidget;

namespace zq::grid {

constexpr unsigned CmdRefresh = 33051;
constexpr unsigned CmdSelectColumns = 33054;
constexpr unsigned CmdCheckSelection = 33056;
constexpr unsigned CmdUncheckSelection = 33057;

// One column in the column choice: the definition index, whether it is shown, its title.
struct s_GridColumnChoice {
    int index = 0;
    bool shown = false;
    QString title;
};

// The host's selection dialog: reorders the items and sets their shown flags;
// false when the user cancelled. Filled by the host.
using SelectColumnsFn = std::function<bool(std::vector<s_GridColumnChoice>& items)>;
void SetColumnSelector(SelectColumnsFn fn);

// The two halves of "Select columns": the list offered (the shown columns in
// display order, then the hidden ones in definition order) and the list
// chosen applied (its items up to the first one not shown get the display
// positions 0, 1, ... in that order, every other column is hidden, even all
// of them). Applying keeps every row's keys, writes the layout file the grid
// came from and asks the owner for a refresh (33051).
void ExtGridGetColumnList(CExtGrid& grid, std::vector<s_GridColumnChoice>& items);
void ExtGridApplyColumnList(CExtGrid& grid, const std::vector<s_GridColumnChoice>& items);

// The commands of the menu for a point in the grid (grid coordinates): over
// the top-left cell "Select columns", over a check column's title or rows
// "Check selection" and "Uncheck selection"; empty elsewhere (the empty room
// below the rows too).
std::vector<std::pair<unsigned, QString>> GridContextMenuItems(CExtGrid& grid, const QPoint& at);

// Shows that menu at the point (grid coordinates) when the point lies in the
// grid; the chosen command goes to `owner`'s command handling (WM_COMMAND).
// 1 when a menu was shown.
int ExtGridContextMenu(CExtGrid& grid, int x, int y, QWidget* owner);

// 1 when the command is the grid's (in query mode it only answers).
int ExtGridOnCommand(CExtGrid& grid, unsigned command, bool query);

} // namespace zq::grid
