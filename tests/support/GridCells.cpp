// A grid's cells edited as the user does, for module tests.
#include "tests/support/GridCells.h"

#include "tests/support/WaitFor.h"

#include "ui/grid/CExtGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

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
