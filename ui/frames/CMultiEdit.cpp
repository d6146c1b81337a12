// The edit control of a multi-language text.
#include "ui/frames/CMultiEdit.h"

#include "ui/frames/FrameServices.h"

#include "core/CException.h"
#include "core/CMultiString.h"

#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Keeps a line edit and a bound multi-language text in step. Refresh carries the text into the
// field and decides whether it can be typed in; key releases and the editor dialog carry changes
// back, set the modified flag and end in NotifyParent. The text is held by pointer, not copied, so
// it must outlive the binding.
const QString More = QStringLiteral("(more...)");

} // namespace

CMultiEdit::CMultiEdit(QWidget* parent) : QLineEdit(parent)
{
    Refresh();
}

void CMultiEdit::SetText(CMultiString* text, int maxLength, bool viewOnly)
{
    m_text = text;
    m_maxLength = maxLength;
    m_viewOnly = viewOnly ? 1 : 0;
    Refresh();
}

// With actual language 2 and a text whose own language is 1, the version in 2 is shown, or the one
// in 1 when 2 has none, read-only either way.
void CMultiEdit::Refresh()
{
    if (!m_text) {
        setReadOnly(true);
        if (!text().isEmpty())
            clear();
        return;
    }
    const std::int64_t actual = zq::frames::ActualLanguage();
    const s_MultiStringItem* item = m_text->Lookup(actual);
    if (!item)
        item = m_text->Lookup(m_text->GetLanguage());
    QString shown = item ? item->text : QString();
    const bool readOnly = m_viewOnly != 0 || m_text->GetLanguage() != actual;
    setReadOnly(readOnly);
    if (readOnly && shown.isEmpty() && m_text->GetCount() > 0)
        shown = More;
    // Setting equal text would still move the cursor to the end and drop the selection.
    if (text() != shown)
        setText(shown);
}

void CMultiEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F9) {
        OpenEditor(0);
        return;
    }
    const QString typed = event->text();
    if (isReadOnly() && m_text && !typed.isEmpty() && typed.at(0).isPrint()) {
        OpenEditor(typed.at(0).unicode());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CMultiEdit::keyReleaseEvent(QKeyEvent* event)
{
    // The base class handles the release first; the typed characters already entered the field on
    // key press.
    QLineEdit::keyReleaseEvent(event);
    if (isReadOnly() || !m_text || event->key() == Qt::Key_F9)
        return;
    const QString typed = text();
    if (const s_MultiStringItem* item = m_text->Lookup(m_text->GetLanguage()); item && item->text == typed)
        return;  // a key that changed nothing (arrows, shift)
    try {
        m_text->Set(m_text->GetLanguage(), typed);
    } catch (const CUserException&) {
        Refresh();  // too long: refused with its message, the text stays as it was
        return;
    }
    m_modified = 1;
    if (typed.isEmpty())
        Refresh();
    NotifyParent();
}

void CMultiEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    OpenEditor(0);
}

void CMultiEdit::OpenEditor(int firstChar)
{
    s_DynServices* services = zq::frames::Services();
    if (!m_text || !services || !services->EditMultiString)
        return;
    CMultiString copy = *m_text;
    const int ok = services->EditMultiString(&copy, m_viewOnly, m_maxLength, firstChar, 0, 0);
    // A view-only text keeps its content even when the dialog returns OK.
    if (!ok || m_viewOnly)
        return;
    *m_text = copy;
    m_modified = 1;
    Refresh();
    NotifyParent();
}

void CMultiEdit::NotifyParent()
{
    // The notification goes in the high word, the control ID in the low: ID 5 gives 0x03000005.
    // Only the nearest ancestor that is a MsgTarget receives it.
    const zq::win::WPARAM wParam = (zq::win::WPARAM(NotifyChange) << 16) | (zq::win::ctrlId(this) & 0xFFFF);
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* target = dynamic_cast<zq::win::MsgTarget*>(w)) {
            zq::win::sendMsg(target, zq::win::WM_COMMAND_ID, wParam, reinterpret_cast<zq::win::LPARAM>(this));
            return;
        }
}
