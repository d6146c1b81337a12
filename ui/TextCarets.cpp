// Carets and selections of text fields, kept over a reload (see TextCarets.h).
#include "ui/TextCarets.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

namespace zq::ui {

namespace {

// The anchor and caret of a multi-line text's cursor; false for other widgets.
template <class Text>
bool TakeText(QWidget* field, int& anchor, int& position)
{
    auto* text = qobject_cast<Text*>(field);
    if (!text)
        return false;
    anchor = text->textCursor().anchor();
    position = text->textCursor().position();
    return true;
}

// That cursor put back within the text; false for other widgets.
template <class Text>
bool PutText(QWidget* field, int anchor, int position)
{
    auto* text = qobject_cast<Text*>(field);
    if (!text)
        return false;
    QTextCursor cursor(text->document());
    const int end = std::max(0, text->document()->characterCount() - 1);
    cursor.setPosition(std::clamp(anchor, 0, end));
    cursor.setPosition(std::clamp(position, 0, end), QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);
    return true;
}

} // namespace

TextCarets::TextCarets(const QWidget* root)
{
    for (QWidget* field : root->findChildren<QWidget*>()) {
        int anchor = 0, position = 0;
        if (auto* line = qobject_cast<QLineEdit*>(field)) {
            position = anchor = line->cursorPosition();
            if (line->hasSelectedText())
                anchor = position == line->selectionStart() ? line->selectionEnd() : line->selectionStart();
        } else if (!TakeText<QPlainTextEdit>(field, anchor, position) && !TakeText<QTextEdit>(field, anchor, position)) {
            continue;
        }
        m_carets.push_back({field, anchor, position});
    }
}

void TextCarets::Restore() const
{
    for (const Caret& caret : m_carets) {
        if (!caret.field)
            continue;
        if (auto* line = qobject_cast<QLineEdit*>(caret.field.data())) {
            const int end = static_cast<int>(line->text().size());
            const int anchor = std::clamp(caret.anchor, 0, end), position = std::clamp(caret.position, 0, end);
            if (anchor == position)
                line->setCursorPosition(position);
            else
                line->setSelection(anchor, position - anchor);
        } else if (!PutText<QPlainTextEdit>(caret.field, caret.anchor, caret.position)) {
            PutText<QTextEdit>(caret.field, caret.anchor, caret.position);
        }
    }
}

} // namespace zq::ui
