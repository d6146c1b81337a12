// A double click is the second of two quick clicks on one place: Qt makes
// one of any two there, whatever each of them landed on, and a widget gets
// it in place of the second press. A click that opens a window under the
// pointer (the tool window's icons run their command on the click) leaves
// the second click of a double click to that window, which would take it
// for its own double click (the diary's day opened its first item). With
// the guard a double click reaches only the widget that took its first
// click (or one inside it, or around it); elsewhere it is dropped with the
// release that ends it, and the window under the pointer gets nothing of
// the second click.
#pragma once

class QApplication;

namespace zq::win {

// Once per application.
void GuardDoubleClicks(QApplication& app);

} // namespace zq::win
