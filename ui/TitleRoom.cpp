// The room of a window's title (see TitleRoom.h).
#include "ui/TitleRoom.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QScreen>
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

void FitTitle(QWidget* window)
{
    const QString title = window->windowTitle();
    if (title.isEmpty() || TitleTextWidth(title) <= TitleRoom(window))
        return;
    int needed = TitleTextWidth(title) + TitleBarReserve;
    if (const QScreen* screen = window->screen())
        needed = std::min(needed, screen->availableGeometry().width());
    // A layout that fixes the window to its own size (dialogs sized to
    // their content) takes the room as a least width of its column.
    if (auto* box = qobject_cast<QBoxLayout*>(window->layout());
        box && (box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop)) {
        const QMargins margins = box->contentsMargins();
        box->addStrut(needed - margins.left() - margins.right());
        box->activate();
    }
    if (needed > window->maximumWidth())
        window->setMaximumWidth(needed);
    if (needed > window->minimumWidth())
        window->setMinimumWidth(needed);
    if (window->width() < needed)
        window->resize(needed, window->height());
}

} // namespace zq::ui
