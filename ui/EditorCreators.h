// Creators of the small editors the grid and the forms place over a cell or
// a field. Each makes the control as a child of `parent` at `rect`, gives it
// the shared control font and (except the choice list, which is always 10001)
// the next control ID from a counter that starts at 1000. The controls are
// owned by their parent.
#pragma once

#include <QRect>
#include <QString>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class CDateEdit;
class CExtCombo;

namespace zq::ui {

constexpr int ChoiceListId = 10001;

// Takes the counter's value and increases it.
int NextControlId();

// "YES" (index 0) and "NO" (index 1); the drop-down is 100 pixels taller than `rect`.
QComboBox* CreateYesNoCombo(QWidget* parent, const QRect& rect);
void SelectYesNo(QComboBox* combo, bool yes);

// Multi-line edits of long texts (the grid's text domains); Enter makes a new line.
QPlainTextEdit* CreateMultiLineEdit(QWidget* parent, const QRect& rect);
// Edit of at most two characters.
QLineEdit* CreateTwoCharEdit(QWidget* parent, const QRect& rect);
// Digits only; Enter posts WM_GRID_ENDEDIT (wParam 0) to the parent, which must
// answer the system's messages, and then is handled as usual.
QLineEdit* CreateNumberEdit(QWidget* parent, const QRect& rect);
CDateEdit* CreateDateEdit(QWidget* parent, const QRect& rect);
// A keyed drop-down list, 600 pixels taller than `rect`, with control ID 10001.
CExtCombo* CreateChoiceList(QWidget* parent, const QRect& rect);

// Text setters: plain; wholly selected; first character selected. The
// caret is scrolled into view.
void SetWindowTextOf(QWidget* window, const QString& text);
void SetEditTextSelectAll(QLineEdit* edit, const QString& text);
void SetEditTextSelectFirst(QLineEdit* edit, const QString& text);

} // namespace zq::ui
