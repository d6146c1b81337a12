// A right-click menu made for no row of a list: the click fell below its rows
// (also in an empty list) or elsewhere in its view, or the menu key was
// pressed while no row is current. The commands of the view that act on its
// rows then have nothing to act on, and the menu shows them disabled. The
// lists' shared menu helper (ui/frames/GridFunctionMenu.h) says so for the
// time the menu is made and open; the host that fills the menu asks.
#pragma once

#include <QPointer>

class QObject;

namespace zq::win {

class MenuForNoRow
{
public:
    // The menus made for `view` until the object goes are for no row when
    // `noRow`; otherwise every menu made meanwhile is for a row (the command
    // chosen in a menu for no row opens one of its own).
    MenuForNoRow(QObject* view, bool noRow);
    ~MenuForNoRow();
    MenuForNoRow(const MenuForNoRow&) = delete;
    MenuForNoRow& operator=(const MenuForNoRow&) = delete;

    // Whether the menu made now for `view` is for no row.
    static bool IsFor(const QObject* view);

private:
    QPointer<QObject> m_before;
};

} // namespace zq::win
