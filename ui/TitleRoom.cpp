// The room of a window's title (see TitleRoom.h).
#include "ui/TitleRoom.h"

#include <QApplication>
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
    if (title.isEmpty())
        return;
    int needed = TitleTextWidth(title) + TitleBarReserve;
    if (const QScreen* screen = window->screen())
        needed = std::min(needed, screen->availableGeometry().width());
    if (needed > window->maximumWidth())
        window->setMaximumWidth(needed);
    if (needed > window->minimumWidth())
        window->setMinimumWidth(needed);
    if (window->width() < needed)
        window->resize(needed, window->height());
}

} // namespace zq::ui
