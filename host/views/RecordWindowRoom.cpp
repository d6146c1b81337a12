// The rooms record windows open in.
#include "host/views/RecordWindowRoom.h"

#include <QGuiApplication>
#include <QMargins>
#include <QMdiArea>
#include <QScreen>
#include <QWidget>

namespace zq::host::views {

namespace {

// The border a window manager draws round a normal window, at least, which a
// maximized main window does not show.
constexpr int LeastBorder = 4;

// The window manager's frame round the main window: title bar and borders.
// Maximized, it shows none of the borders a record window gets: a thin one
// is counted on every side.
QMargins RecordFrame(const QWidget* main)
{
    if (!main || !main->isVisible())
        return {};
    const QRect client = main->geometry();
    const QRect frame = main->frameGeometry();
    const int border = main->isMaximized() || main->isFullScreen() ? LeastBorder : 0;
    return {client.left() - frame.left() + border, client.top() - frame.top() + border,
            frame.right() - client.right() + border, frame.bottom() - client.bottom() + border};
}

} // namespace

QList<QRect> RecordWindowRooms(QWidget* main, QMdiArea* area)
{
    QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect available = screen->availableGeometry();
    QList<QRect> areas;
    if (area && area->isVisible()) {
        // The MDI area on the screen, then the screen below it: the main
        // window's menus and toolbar stay in sight.
        const QRect mdi(area->mapToGlobal(QPoint(0, 0)), area->size());
        areas << mdi.intersected(available)
              << QRect(QPoint(available.left(), mdi.top()), available.bottomRight()).intersected(available);
    }
    areas << available;
    const QMargins frame = RecordFrame(main);
    QList<QRect> rooms;
    for (const QRect& a : areas) {
        const QRect room = a.marginsRemoved(frame);
        if (!room.isEmpty() && !rooms.contains(room))
            rooms << room;
    }
    return rooms;
}

} // namespace zq::host::views
