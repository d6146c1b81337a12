// What the account forms share besides their base class: the composed full
// name of a person and the control-ID helper.
#pragma once

#include "platform/qtlayer/ControlIds.h"

#include <QString>

namespace zq::accounts {

// The widget with its control ID (the forms' controls are found by it).
template <class W>
W* AccountControl(W* widget, int id)
{
    zq::win::setCtrlId(widget, id);
    return widget;
}

// A person's full name from its parts: title before, first name and last
// name, each followed by a blank when present; then ", " and the title after
// when there is one; blanks around the whole removed. With only a title
// after the name reads ", " and that title.
QString ComposeFullName(const QString& titleBefore, const QString& titleAfter, const QString& prename,
                        const QString& lastname);

} // namespace zq::accounts
