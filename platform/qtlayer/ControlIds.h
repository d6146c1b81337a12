// Control IDs of dialog items: widgets built in code carry the numeric ID the
// system's code uses to find them (OK is 1, Cancel 2, an edit 1188 ...).
#pragma once

class QWidget;

namespace zq::win {

void setCtrlId(QWidget* widget, int id);
// 0 when the widget has no ID.
int ctrlId(const QWidget* widget);
// The first descendant of `dialog` with that ID; null when none.
QWidget* dlgItem(const QWidget* dialog, int id);

// `widget` with its ID set, for building a dialog's controls in one expression.
template <class W>
W* withCtrlId(W* widget, int id)
{
    setCtrlId(widget, id);
    return widget;
}

} // namespace zq::win
