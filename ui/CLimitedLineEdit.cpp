// CLimitedLineEdit: every change of the text checked against the limit.
#include "ui/CLimitedLineEdit.h"

#include "ui/TextLimit.h"

#include <QMetaObject>
#include <QValidator>

#include <utility>

// The line's own maximum would cut a paste without a word. A validator sees
// every change before it is taken (the program's setText too, and before the
// form hears of it) and may change it: the insertion is cut there, against
// the text it replaces.
class CLimitedLineEdit::Keeper : public QValidator
{
public:
    explicit Keeper(CLimitedLineEdit& edit) : QValidator(&edit), m_edit(edit) {}

    State validate(QString& input, int& position) const override
    {
        if (input.size() <= m_edit.m_limit)
            return Acceptable;
        const zq::ui::FittedEdit edit = zq::ui::FitEdit(m_edit.m_committed, input, m_edit.m_limit);
        input = edit.text;
        position = edit.cursor;
        if (zq::ui::TellsCut(edit.inserted, edit.cut))
            m_edit.m_untoldCut = edit.cut;
        return Acceptable;
    }

private:
    CLimitedLineEdit& m_edit;
};

CLimitedLineEdit::CLimitedLineEdit(int limit, QWidget* parent)
    : QLineEdit(parent), m_limit(limit)
{
    setValidator(new Keeper(*this));
    // The user's edits are reported as edited, before the change; the
    // program's own texts only as changed: only the user hears of a cut.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (const int cut = std::exchange(m_untoldCut, 0)) {
            // Told once the edit is over, never from inside it.
            const int limit = m_limit;
            QMetaObject::invokeMethod(this, [limit, cut] { zq::ui::TellTextCut(limit, cut); }, Qt::QueuedConnection);
        }
    });
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_untoldCut = 0;
        m_committed = text;
    });
}
