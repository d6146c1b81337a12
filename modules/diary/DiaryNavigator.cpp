// Finding the day grid of the frame a diary view lies in.
#include "modules/diary/DiaryNavigator.h"

#include <QWidget>

namespace zq::diary {

IDiaryNavigator* FindDiaryNavigator(QWidget* view)
{
    // The nearest ancestor that holds a navigator among its descendants.
    for (QWidget* w = view ? view->parentWidget() : nullptr; w; w = w->parentWidget())
        for (QWidget* child : w->findChildren<QWidget*>())
            if (auto* navigator = dynamic_cast<IDiaryNavigator*>(child))
                return navigator;
    return nullptr;
}

} // namespace zq::diary
