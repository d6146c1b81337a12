// CLimitedTextEdit: pastes, drops and keys checked against the limit.
#include "ui/CLimitedTextEdit.h"

#include "ui/TextLimit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTextCursor>

// Text is held to m_limit at three points. Pastes and drops are cut in insertFromMimeData before
// they go in, keys are refused in keyPressEvent, and KeepLimit trims afterwards whatever arrived
// by another way. Only the first of these tells the user about the cut.
CLimitedTextEdit::CLimitedTextEdit(int limit, QWidget* parent)
    : QPlainTextEdit(parent), m_limit(limit)
{
    setTabChangesFocus(true);
    // Runs before the form's own handler of the same signal (connected later).
    connect(this, &QPlainTextEdit::textChanged, this, &CLimitedTextEdit::KeepLimit);
}

void CLimitedTextEdit::SetText(const QString& text) { setPlainText(text.left(m_limit)); }

void CLimitedTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString insertion = source->text();
    const QTextCursor cursor = textCursor();
    // Selected text is about to be replaced, so its length counts as free: with a limit of 10, 9
    // characters and 3 of them selected, there is room for 4.
    const QString taken = zq::ui::FittingPart(insertion, toPlainText().size(),
                                              cursor.selectionEnd() - cursor.selectionStart(), m_limit);
    if (taken.size() == insertion.size()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QMimeData fitting;
    fitting.setText(taken);
    QPlainTextEdit::insertFromMimeData(&fitting);
    zq::ui::TellTextCut(m_limit, int(insertion.size() - taken.size()));
}

void CLimitedTextEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // Backspace, arrows and shortcuts go on to the base class even when the field is full. Shift
    // is not among the excluded modifiers, as capitals insert too.
    const bool inserts = !typed.isEmpty() && (typed[0].isPrint() || typed[0] == u'\r' || typed[0] == u'\n')
                         && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (inserts && !isReadOnly()) {
        const QTextCursor cursor = textCursor();
        if (zq::ui::FittingPart(typed, toPlainText().size(), cursor.selectionEnd() - cursor.selectionStart(), m_limit)
                .isEmpty()) {
            event->accept();  // full: the key is not taken
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CLimitedTextEdit::KeepLimit()
{
    const QString text = toPlainText();
    if (text.size() <= m_limit)
        return;
    // setPlainText would emit textChanged again and re-enter this method. The signal under way
    // still reaches later handlers, which then read the shortened text.
    const QSignalBlocker block(this);
    setPlainText(text.left(m_limit));
    // setPlainText leaves the cursor at the start.
    moveCursor(QTextCursor::End);
}
