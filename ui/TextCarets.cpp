// Carets and selections of text fields, kept over a reload (see TextCarets.h).
#include "ui/TextCarets.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace zq::ui {

namespace {

// The text, anchor and caret of a multi-line text; false for other widgets.
template <class Text>
bool TakeText(QWidget* field, QString& shown, int& anchor, int& position)
{
    // The two multi-line classes have no common base with these text methods, so each is tried as
    // its own type.
    auto* text = qobject_cast<Text*>(field);
    if (!text)
        return false;
    shown = text->toPlainText();
    anchor = text->textCursor().anchor();
    position = text->textCursor().position();
    return true;
}

// That cursor put back where the text is still `shown`; false for other widgets.
template <class Text>
bool PutText(QWidget* field, const QString& shown, int anchor, int position)
{
    auto* text = qobject_cast<Text*>(field);
    if (!text)
        return false;
    // True although nothing was put back: the result only says that the type matched, which keeps
    // Restore from trying the next one.
    if (text->toPlainText() != shown)
        return true;
    QTextCursor cursor(text->document());
    // The first call moves anchor and caret together; the second, with KeepAnchor, moves the caret
    // alone, so the selection keeps its direction.
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);
    return true;
}

} // namespace

TextCarets::TextCarets(const QWidget* root)
{
    for (QWidget* field : root->findChildren<QWidget*>()) {
        QString shown;
        int anchor = 0, position = 0;
        if (auto* line = qobject_cast<QLineEdit*>(field)) {
            shown = line->text();
            position = anchor = line->cursorPosition();
            // QLineEdit does not report its anchor, so it is taken as the end of the selection
            // where the caret is not: 1 to 4 selected with the caret at 1 gives anchor 4.
            if (line->hasSelectedText())
                anchor = position == line->selectionStart() ? line->selectionEnd() : line->selectionStart();
        } else if (!TakeText<QPlainTextEdit>(field, shown, anchor, position)
                   && !TakeText<QTextEdit>(field, shown, anchor, position)) {
            continue;
        }
        m_carets.push_back({field, shown, anchor, position});
    }
}

void TextCarets::Restore() const
{
    for (const Caret& caret : m_carets) {
        // The QPointer turns null when the field was deleted after its caret was taken.
        if (!caret.field)
            continue;
        if (auto* line = qobject_cast<QLineEdit*>(caret.field.data())) {
            if (line->text() != caret.shown)
                continue;
            // A negative length selects backwards: anchor 4 and caret 1 give length -3, which
            // leaves the caret at 1.
            if (caret.anchor == caret.position)
                line->setCursorPosition(caret.position);
            else
                line->setSelection(caret.anchor, caret.position - caret.anchor);
        } else if (!PutText<QPlainTextEdit>(caret.field, caret.shown, caret.anchor, caret.position)) {
            PutText<QTextEdit>(caret.field, caret.shown, caret.anchor, caret.position);
        }
    }
}

} // namespace zq::ui
