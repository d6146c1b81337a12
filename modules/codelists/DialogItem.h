// DialogItem: a widget with its control ID set, so that the module's dialogs
// make their items in one expression.
#pragma once

#include "platform/qtlayer/ControlIds.h"

namespace zq::codelists {

template <class W>
W* DialogItem(W* widget, int id)
{
    zq::win::setCtrlId(widget, id);
    return widget;
}

} // namespace zq::codelists
