// Pasting into a multi-line text while the clipboard offers nothing. The
// text controls of Qt 6.4 (QTextEdit, QPlainTextEdit) end the program when
// they paste a clipboard that offers no format at all, which is what the
// clipboard of an X11 desktop offers once the program that copied has ended
// (or before anything was copied), and so does its selection, which a
// middle-click pastes. With the guard such a paste does nothing, as a paste
// of nothing does, whether it comes from the control's own keys (Ctrl+V,
// Shift+Insert), from a middle-click or from a command (Edit > Paste, a
// grid's Ctrl+V into its cell editor).
#pragma once

class QApplication;
class QWidget;

namespace zq::win {

// The clipboard offers something to paste.
bool ClipboardHasData();

// The control's own paste (a line, a multi-line text: anything with a
// paste slot); nothing for a text control while the clipboard offers nothing.
void Paste(QWidget* control);

// Keeps the application's multi-line texts from pasting, by their own keys,
// a clipboard that offers nothing; a middle-click into an enabled, editable
// one pastes the text of the selection, and nothing when the selection
// offers none. Once per application.
void GuardPaste(QApplication& app);

} // namespace zq::win
