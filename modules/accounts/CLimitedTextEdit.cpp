// CLimitedTextEdit: the limit kept after every change of the text.
#include "modules/accounts/CLimitedTextEdit.h"

#include <QSignalBlocker>

CLimitedTextEdit::CLimitedTextEdit(int limit, QWidget* parent)
    : QPlainTextEdit(parent), m_limit(limit)
{
    setTabChangesFocus(true);
    // Runs before the form's own handler of the same signal (connected later).
    connect(this, &QPlainTextEdit::textChanged, this, &CLimitedTextEdit::KeepLimit);
}

void CLimitedTextEdit::SetText(const QString& text) { setPlainText(text.left(m_limit)); }

void CLimitedTextEdit::KeepLimit()
{
    const QString text = toPlainText();
    if (text.size() <= m_limit)
        return;
    const QSignalBlocker block(this);
    setPlainText(text.left(m_limit));
    moveCursor(QTextCursor::End);
}
