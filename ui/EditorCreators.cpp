// The editor creators and text setters.
#include "ui/EditorCreators.h"

#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/Fonts.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/CDateEdit.h"
#include "ui/CExtCombo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <atomic>

namespace zq::ui {

namespace {

// Builds small child editors and sets the texts of widgets. Each creator passes its widget through
// place(), which applies font, geometry and control ID, shows it and returns it with its own type.
// The IDs come from this shared counter, atomic so that two callers cannot draw the same number;
// the choice list alone has a fixed one.
std::atomic<int> g_nextId{1000};

// The number edit: Enter tells the parent that editing ended.
class NumberEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are
        // checked.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            zq::win::postMsg(parentWidget(), zq::win::WM_GRID_ENDEDIT, 0, 0);
        QLineEdit::keyPressEvent(event);
    }
};

template <class W>
W* place(W* widget, const QRect& rect, int id)
{
    widget->setFont(zq::win::GetControlFont());
    widget->setGeometry(rect);
    zq::win::setCtrlId(widget, id);
    // A child created under a parent that is already visible stays hidden until it is shown.
    widget->show();
    return widget;
}

} // namespace

int NextControlId()
{
    return g_nextId++;
}

QComboBox* CreateYesNoCombo(QWidget* parent, const QRect& rect)
{
    auto* combo = new QComboBox(parent);
    combo->addItem(QStringLiteral("YES"));
    combo->addItem(QStringLiteral("NO"));
    place(combo, rect, NextControlId());
    combo->view()->setMinimumHeight(rect.height() + 100);
    return combo;
}

void SelectYesNo(QComboBox* combo, bool yes)
{
    if (combo)
        combo->setCurrentIndex(yes ? 0 : 1);
}

QPlainTextEdit* CreateMultiLineEdit(QWidget* parent, const QRect& rect)
{
    auto* edit = new QPlainTextEdit(parent);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return place(edit, rect, NextControlId());
}

QLineEdit* CreateTwoCharEdit(QWidget* parent, const QRect& rect)
{
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(2);
    return place(edit, rect, NextControlId());
}

QLineEdit* CreateNumberEdit(QWidget* parent, const QRect& rect)
{
    auto* edit = new NumberEdit(parent);
    // The pattern lets an empty text through, so the field can be cleared; the edit owns the
    // validator.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return place(edit, rect, NextControlId());
}

CDateEdit* CreateDateEdit(QWidget* parent, const QRect& rect)
{
    return place(new CDateEdit(parent), rect, NextControlId());
}

CExtCombo* CreateChoiceList(QWidget* parent, const QRect& rect)
{
    auto* combo = place(new CExtCombo(parent), rect, ChoiceListId);
    // Runs after place(), since the row height comes from the font set there. With a rect 24 high
    // and a font height of 16, 624 / 20 gives 31 rows; the qMax calls keep divisor and result at 1
    // or more.
    combo->setMaxVisibleItems(qMax(1, (rect.height() + 600) / qMax(1, combo->fontMetrics().height() + 4)));
    return combo;
}

void SetWindowTextOf(QWidget* window, const QString& text)
{
    // Edits keep their text apart from the window title, which is set only for other widgets; null
    // does nothing.
    if (auto* edit = qobject_cast<QLineEdit*>(window))
        edit->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(window))
        plain->setPlainText(text);
    else if (window)
        window->setWindowTitle(text);
}

void SetEditTextSelectAll(QLineEdit* edit, const QString& text)
{
    if (!edit)
        return;
    edit->setText(text);
    edit->setCursorPosition(int(text.size()));
    edit->selectAll();
}

void SetEditTextSelectFirst(QLineEdit* edit, const QString& text)
{
    if (!edit)
        return;
    edit->setText(text);
    edit->setSelection(0, text.isEmpty() ? 0 : 1);
}

} // namespace zq::ui
