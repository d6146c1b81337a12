// A double click is the second of two quick clicks on one place: Qt makes
// one of any two there, whatever each of them landed on, and a widget gets
// it in place of the second press. A click that opens a window under the
// pointer (the tool window's icons run their command on the click) leaves
// the second click of a double click to that window, which would take it
// for its own double click (the diary's day opened its first item). With
// the guard a double click reaches only the window that took its first
// click (a top-level window, or a view's window inside the main window),
// where it goes to whatever is under the pointer now (a cell's editor the
// first click opened); in another window it is dropped with the release
// that ends it, and that window gets nothing of the second click.
#pragma once

class QApplication;

namespace zq::win {

// Once per application.
void GuardDoubleClicks(QApplication& app);

} // namespace zq::win
