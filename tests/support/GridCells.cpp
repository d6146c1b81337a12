// A grid's cells edited as the user does, for module tests.
#include "tests/support/GridCells.h"

#include "tests/support/WaitFor.h"

#include "ui/grid/CExtGrid.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace zq::test {

bool TypeInCell(CExtGrid& grid, int row, int column, const QString& text)
{
    if (row < 0)
        return false;
    grid.BeginEdit(row + 1, grid.Column(column).position + 1, false, grid.CtrlId(), zq::grid::EditByEnter);
    // Multi-line cells get a plain text editor, the others a line.
    if (auto* line = qobject_cast<QLineEdit*>(grid.Editor()))
        line->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(grid.Editor()))
        plain->setPlainText(text);
    else
        return false;
    grid.EndEdit();
    const bool taken = grid.Editor() == nullptr;
    if (!taken)
        grid.CancelEdit();
    return taken;
}

void ClickCheck(CExtGrid& grid, int row, int column)
{
    grid.BeginEdit(row + 1, grid.Column(column).position + 1, false, grid.CtrlId(), zq::grid::EditByClick);
}

bool MakeActive(QWidget* window)
{
    window->activateWindow();
    // The offscreen platform activates no window by itself.
    QApplication::setActiveWindow(window);
    return WaitFor([window] { return QApplication::activeWindow() == window; });
}

bool ClickCell(CExtGrid& grid, int row, int column)
{
    if (!MakeActive(grid.window()))
        return false;
    const int position = grid.Column(column).position;
    // The user scrolls the list to the cell first and clicks where it shows:
    // a click on a row cut at the list's edge would scroll it under the mouse.
    if (!grid.viewport()->geometry().contains(grid.CellRect(row + 1, position + 1)))
        grid.GoToCell(row, position);
    const QRect shown = grid.CellRect(row + 1, position + 1).intersected(grid.viewport()->geometry());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, shown.translated(-grid.viewport()->pos()).center());
    return WaitFor([&grid] { return grid.Editor() && QApplication::focusWidget() == grid.Editor(); });
}

void DoubleClickCell(CExtGrid& grid, int row, int column)
{
    const int position = grid.Column(column).position;
    grid.GoToCell(row, position);
    const QRect shown = grid.CellRect(row + 1, position + 1).intersected(grid.viewport()->geometry());
    const QPoint at = shown.translated(-grid.viewport()->pos()).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at);
}

namespace {

// A point of the empty last line below the list's rows, in the viewport (in
// its first column that is no check column), scrolled into view; none where
// the list shows no room for it.
std::optional<QPoint> EmptyLinePoint(CExtGrid& grid)
{
    int position = 1;
    while (position < grid.Cols() - 1 && grid.GetColumnAt(position - 1) && grid.GetColumnAt(position - 1)->domain == zq::grid::GD_CHECK)
        ++position;
    grid.scrollToBottom();
    HandlePending();
    const QRect line = grid.CellRect(grid.Rows() - 1, position).intersected(grid.viewport()->geometry());
    if (line.isEmpty())
        return std::nullopt;
    return line.translated(-grid.viewport()->pos()).center();
}

} // namespace

bool ClickEmptyLine(CExtGrid& grid)
{
    if (!MakeActive(grid.window()))
        return false;
    const std::optional<QPoint> at = EmptyLinePoint(grid);
    if (!at)
        return false;
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, *at);
    return grid.Row() == grid.Rows() - 1;
}

bool DoubleClickEmptyLine(CExtGrid& grid)
{
    if (!ClickEmptyLine(grid))
        return false;
    const QPoint at = *EmptyLinePoint(grid);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at);
    return true;
}

namespace {

// One step of a choice through popup menus, polled from timers so that it
// goes on inside a menu's own event loop: the item of the open menu made
// current and Return pressed, which opens its submenu or chooses it.
struct MenuChoice {
    QStringList path;
    qsizetype step = 0;
    QPointer<QMenu> last;
    QElapsedTimer clock;
    bool done = false;
    bool picked = false;
};

void ChooseStep(const std::shared_ptr<MenuChoice>& choice)
{
    if (choice->done)
        return;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    const auto again = [choice] { QTimer::singleShot(10, [choice] { ChooseStep(choice); }); };
    if (!menu || !menu->isVisible() || menu == choice->last) {
        if (choice->clock.elapsed() < WaitLimitMs)
            return again();
        choice->done = true;
        return;
    }
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
        if (a->isVisible() && a->isEnabled() && a->text() == choice->path[choice->step])
            item = a;
    if (!item) {
        choice->done = true;
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        return;
    }
    choice->last = menu;
    if (++choice->step == choice->path.size())
        choice->picked = choice->done = true;
    else
        again();
    menu->setActiveAction(item);
    QTest::keyClick(menu, Qt::Key_Return);
}

} // namespace

namespace {

// Right-clicks the grid at `at` (the grid's own coordinates) through the
// window system and chooses the item `path` names in the menus that show.
bool ChooseFromMenuAt(CExtGrid& grid, const QPoint& at, const QStringList& path)
{
    auto choice = std::make_shared<MenuChoice>();
    choice->path = path;
    choice->clock.start();
    QTimer::singleShot(0, [choice] { ChooseStep(choice); });
    QWidget* window = grid.window();
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, grid.mapTo(window, at));
    WaitFor([choice] { return choice->done; });
    choice->done = true;
    return choice->picked;
}

} // namespace

bool ChooseFromCellMenu(CExtGrid& grid, int row, int column, const QStringList& path)
{
    if (path.isEmpty() || !MakeActive(grid.window()))
        return false;
    const int position = grid.Column(column).position;
    if (!grid.viewport()->geometry().contains(grid.CellRect(row + 1, position + 1)))
        grid.GoToCell(row, position);
    const QPoint at = grid.CellRect(row + 1, position + 1).intersected(grid.viewport()->geometry()).center();
    return ChooseFromMenuAt(grid, at, path);
}

bool ChooseFromListRoomMenu(CExtGrid& grid, const QStringList& path)
{
    if (path.isEmpty() || !MakeActive(grid.window()))
        return false;
    // Near the bottom of the list's body, at its first column: below every
    // row of a short list.
    const QRect body = grid.viewport()->geometry();
    const QPoint at(grid.CellRect(0, 1).center().x(), body.bottom() - 4);
    int row = -1, column = -1;
    grid.HitTest(at, row, column);
    if (row >= 1)
        return false;  // no room below the rows
    return ChooseFromMenuAt(grid, at, path);
}

void TypeKeys(const QString& text)
{
    // Each key goes where the one before left the focus.
    for (const QChar c : text)
        if (QWidget* focus = QApplication::focusWidget())
            QTest::keyClicks(focus, QString(c));
}

void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (QWidget* focus = QApplication::focusWidget())
        QTest::keyClick(focus, key, modifiers);
}

} // namespace zq::test
