// A grid's cells edited as the user does, for module tests.
#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

class CExtGrid;
class QWidget;

namespace zq::test {

// Opens the editor of the cell (row of the data, column of the grid's
// layout) as Enter does, types the text and commits it; true when the grid
// took it (the editor closed). An editor a refusal left open is cancelled.
bool TypeInCell(CExtGrid& grid, int row, int column, const QString& text);

// Clicks the check cell of the row (row of the data, column of the grid's
// layout) as the user ticks it: the grid's own editing toggles the mark.
void ClickCheck(CExtGrid& grid, int row, int column);

// Makes the window the active one, as the user's click on it does; false
// when it did not become so in time.
bool MakeActive(QWidget* window);

// Clicks the cell (row of the data, column of the grid's layout) with the
// mouse in the grid's window made the active one, as the user does: a text
// cell's editor opens with the keyboard focus. False when no editor opened.
bool ClickCell(CExtGrid& grid, int row, int column);

// Double-clicks the cell (row of the data, column of the grid's layout) as
// the user does: a click, then the second press and its release, which the
// widget's own double-click event leaves unsent (a later click would then
// be taken as made with the left button held).
void DoubleClickCell(CExtGrid& grid, int row, int column);

// Clicks the empty last line below the list's rows, as the user leaves no
// row selected (in the first column that is no check column); false when
// the list did not take the line as its current one.
bool ClickEmptyLine(CExtGrid& grid);
// Double-clicks that line as the user does (a click, then the second press
// and its release); false where the click did not make it the current one.
bool DoubleClickEmptyLine(CExtGrid& grid);

// Right-clicks the cell (row of the data, column of the grid's layout) as
// the user does, through the window system (which sends the context-menu
// event), and chooses the item the texts name in the menu that shows and
// its submenus ({"&New", "&Person account"}), as the keys do. False when
// the item was not offered in time (the menus are closed then).
bool ChooseFromCellMenu(CExtGrid& grid, int row, int column, const QStringList& path);
// The same with a right click in the empty room of the list's body below its
// rows (all of an empty list). False also when the rows leave no room.
bool ChooseFromListRoomMenu(CExtGrid& grid, const QStringList& path);

// Types the text key by key into the widget that has the keyboard focus (a
// list's cell editor opens at the first character typed into the list).
void TypeKeys(const QString& text);
// Presses the key in the widget that has the keyboard focus.
void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace zq::test
