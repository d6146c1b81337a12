// The host dialogs' plain push button.
#include "host/views/DialogButton.h"

#include "platform/qtlayer/ControlIds.h"

#include <QPushButton>

namespace zq::host::views {

QPushButton* MakeButton(QWidget* parent, const QString& text, int id)
{
    auto* button = new QPushButton(text, parent);
    zq::win::setCtrlId(button, id);
    button->setAutoDefault(false);
    return button;
}

} // namespace zq::host::views
