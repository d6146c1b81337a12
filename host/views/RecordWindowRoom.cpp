// The room record windows open in.
#include "host/views/RecordWindowRoom.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QWidget>

namespace zq::host::views {

namespace {

// A room smaller than this (a main window low or far right on the screen)
// gives way to more of the screen: a window squeezed smaller helps nobody.
constexpr int LeastRoom = 400;
// The border a window manager draws round a normal window, at least, which a
// maximized main window does not show.
constexpr int LeastBorder = 4;

} // namespace

QRect RecordWindowRoom(QWidget* main, QMdiArea* area)
{
    QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect available = screen->availableGeometry();
    QRect room = available;
    if (area && area->isVisible()) {
        // The MDI area, on the screen: the main window's menus and toolbar
        // stay in sight. A small main window gives the screen below its menus.
        const QRect mdi(area->mapToGlobal(QPoint(0, 0)), area->size());
        const QRect inside = mdi.intersected(available);
        const QRect below = QRect(mdi.topLeft(), available.bottomRight()).intersected(available);
        if (inside.height() >= LeastRoom && inside.width() >= LeastRoom)
            room = inside;
        else if (below.height() >= LeastRoom && below.width() >= LeastRoom)
            room = below;
    }
    if (main && main->isVisible()) {
        // The window manager's frame round the main window: title bar and
        // borders. Maximized, it shows none of the borders a record window
        // gets: a thin one is added on every side.
        const QRect client = main->geometry();
        const QRect frame = main->frameGeometry();
        const int border = main->isMaximized() || main->isFullScreen() ? LeastBorder : 0;
        room.adjust(client.left() - frame.left() + border, client.top() - frame.top() + border,
                    client.right() - frame.right() - border, client.bottom() - frame.bottom() - border);
    }
    return room;
}

} // namespace zq::host::views
