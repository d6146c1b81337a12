// The carets and selections of the text fields inside a widget (lines and
// multi-line texts), taken before a form shows its record again and put back
// after in the fields that show the same text (what was saved), so that
// typing goes on where the user left off: setting a field's text puts its
// caret at the start or the end and drops its selection. A field that shows
// a new text (another user's change) starts as setting it does.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class QWidget;

namespace zq::ui {

class TextCarets
{
public:
    // Takes the caret and selection of every text field inside `root`.
    explicit TextCarets(const QWidget* root);
    // Puts them back in the fields whose text is as it was.
    void Restore() const;

private:
    struct Caret {
        QPointer<QWidget> field;
        QString shown;  // the text it showed
        int anchor;     // where the selection starts from; the caret itself when none
        int position;   // the caret
    };
    QList<Caret> m_carets;
};

} // namespace zq::ui
