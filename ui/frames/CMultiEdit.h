// CMultiEdit: an edit control bound to a multi-language text. It shows the
// version in the user's actual language (or the original), lets the user type
// into that version when it is the original's language, and opens the host's
// "International strings" dialog on F9, a double click or a character typed
// while it is read-only. Every change reaches the parent as EN_CHANGE
// (WM_COMMAND with the control's ID), as a typed change would.
#pragma once

#include <QLineEdit>

class CMultiString;

class CMultiEdit : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr unsigned NotifyChange = 0x300;  // EN_CHANGE

    explicit CMultiEdit(QWidget* parent = nullptr);

    // Binds the text (null: nothing bound; the control is emptied and read-only).
    void SetText(CMultiString* text, int maxLength, bool viewOnly);
    CMultiString* GetText() const { return m_text; }
    bool IsModified() const { return m_modified != 0; }
    void SetModified(bool modified) { m_modified = modified ? 1 : 0; }
    // Shows the bound text again.
    void Refresh();
    // Copies the text into the dialog and takes the edited copy back on OK.
    void OpenEditor(int firstChar);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void NotifyParent();

    CMultiString* m_text = nullptr;
    int m_maxLength = 0;
    int m_viewOnly = 0;
    int m_modified = 0;
};
