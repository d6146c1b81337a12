// Control IDs kept as a dynamic property of the widget.
#include "platform/qtlayer/ControlIds.h"

#include <QVariant>
#include <QWidget>

namespace zq::win {

namespace {
constexpr const char* ctrlIdProperty = "zqCtrlId";
}

void setCtrlId(QWidget* widget, int id)
{
    if (widget)
        widget->setProperty(ctrlIdProperty, id);
}

int ctrlId(const QWidget* widget)
{
    // An unset property reads as an invalid QVariant, whose toInt() gives 0.
    return widget ? widget->property(ctrlIdProperty).toInt() : 0;
}

QWidget* dlgItem(const QWidget* dialog, int id)
{
    // Widgets without an ID read as 0, so a search for 0 would return the first untagged
    // descendant.
    if (!dialog || id == 0)
        return nullptr;
    const auto children = dialog->findChildren<QWidget*>();
    for (QWidget* w : children)
        if (ctrlId(w) == id)
            return w;
    return nullptr;
}

} // namespace zq::win
