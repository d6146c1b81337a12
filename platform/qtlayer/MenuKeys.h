// The keys that the menus of a main window show belong to the window,
// wherever the focus is inside it. Qt offers a key to the focused control
// first: a line edit on Linux takes Ctrl+U (erases its line), Ctrl+K, Ctrl+D
// and others as editing keys before the window's shortcuts see them, and a
// key whose menu item is disabled reaches the control as a plain key press.
// For a kept window, a key that one of its menu items shows and that the
// window binds to a command (an action's window or application shortcut)
// goes to that shortcut alone: the command runs, or nothing happens while
// the item is disabled; the control with the focus never sees the key. Keys
// the menus show without binding them (the clipboard's, which the focused
// control keeps, as the Edit menu's commands act on it; the window
// manager's Alt+F4) and keys no menu shows stay with the control.
#pragma once

#include <functional>

class QKeySequence;
class QMainWindow;

namespace zq::win {

// Keeps the menu keys of `window` from its controls while it lives.
// `beforeKey`, when given, runs once as one of them is pressed, before the
// window's shortcuts are matched, so that the window sets its items' states
// (a disabled item's shortcut does not match).
void KeepMenuKeys(QMainWindow* window, std::function<void()> beforeKey = {});

// Whether `key` is one of `window`'s menu keys: shown by one of the items
// of its menu bar (an item's shortcut, else the key its text names after a
// tab: "&New\tCtrl+N") and bound to a command of the window.
bool IsMenuKey(const QMainWindow& window, const QKeySequence& key);

} // namespace zq::win
