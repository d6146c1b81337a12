// The view whose right-click menu is made for no row (see MenuForNoRow.h).
#include "platform/qtlayer/MenuForNoRow.h"

#include <QObject>

namespace zq::win {

namespace {

// One menu is made at a time, on the user-interface thread.
QPointer<QObject>& ViewWithoutRow()
{
    static QPointer<QObject> view;
    return view;
}

} // namespace

MenuForNoRow::MenuForNoRow(QObject* view, bool noRow)
    : m_before(ViewWithoutRow())
{
    ViewWithoutRow() = noRow ? view : nullptr;
}

MenuForNoRow::~MenuForNoRow()
{
    ViewWithoutRow() = m_before;
}

bool MenuForNoRow::IsFor(const QObject* view)
{
    return view && ViewWithoutRow() == view;
}

} // namespace zq::win
