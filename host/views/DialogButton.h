// The plain push button the host's dialogs lay out themselves.
#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace zq::host::views {

// A push button with its control ID that never becomes the default button
// (Enter in an edit field must not press it).
QPushButton* MakeButton(QWidget* parent, const QString& text, int id);

} // namespace zq::host::views
