// Tab and Shift+Tab between the views of a frame: when the key would leave
// the last (first) tab stop of the view that holds the focus, the focus goes
// to the first (last) tab stop of the next (previous) view of the frame,
// which becomes the frame's active view. Inside a view the ordinary tab order
// stays.
#pragma once

class QWidget;

namespace zq::app {

// TRUE when the focus moved to another view of `frame`.
bool TabToNextView(QWidget* frame, bool backwards);

} // namespace zq::app
