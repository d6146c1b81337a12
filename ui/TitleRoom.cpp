// The room of a window's title (see TitleRoom.h).
#include "ui/TitleRoom.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QFontMetrics>
#include <QScreen>
#include <QSpacerItem>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace zq::ui {

int TitleTextWidth(const QString& title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title);
}

int TitleRoom(const QWidget* window)
{
    return window->width() - TitleBarReserve;
}

namespace {

// The grid's row of no height across all its columns that holds the room for
// the title; made once, so that a window shown again keeps one.
QSpacerItem* TitleRow(QGridLayout& grid)
{
    const auto kept = grid.property("zqTitleRow").value<quintptr>();
    for (int i = 0; i < grid.count(); ++i)
        if (QSpacerItem* item = grid.itemAt(i)->spacerItem(); item && quintptr(item) == kept)
            return item;
    auto* row = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid.addItem(row, grid.rowCount(), 0, 1, -1);
    grid.setProperty("zqTitleRow", QVariant::fromValue(quintptr(row)));
    return row;
}

// A layout that fixes the window to its own size takes the room as its
// least width: a dialog sized to its content, and a message box, which
// sizes itself to its grid when it is shown.
void ReserveWidth(QLayout* layout, int width)
{
    if (!layout)
        return;
    const QMargins margins = layout->contentsMargins();
    const int inner = width - margins.left() - margins.right();
    if (auto* box = qobject_cast<QBoxLayout*>(layout);
        box && (box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop)) {
        box->addStrut(inner);
    } else if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        QSpacerItem* row = TitleRow(*grid);
        if (row->sizeHint().width() >= inner)
            return;
        row->changeSize(inner, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        grid->invalidate();
    } else {
        return;
    }
    layout->activate();
}

} // namespace

void FitTitle(QWidget* window)
{
    const QString title = window->windowTitle();
    if (title.isEmpty() || TitleTextWidth(title) <= TitleRoom(window))
        return;
    int needed = TitleTextWidth(title) + TitleBarReserve;
    if (const QScreen* screen = window->screen())
        needed = std::min(needed, screen->availableGeometry().width());
    ReserveWidth(window->layout(), needed);
    if (needed > window->maximumWidth())
        window->setMaximumWidth(needed);
    if (needed > window->minimumWidth())
        window->setMinimumWidth(needed);
    if (window->width() < needed)
        window->resize(needed, window->height());
}

} // namespace zq::ui
