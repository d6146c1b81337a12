// The paste of the text controls, held back while the clipboard offers nothing.
#include "platform/qtlayer/PasteGuard.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace zq::win {

namespace {

bool IsTextControl(const QObject* object)
{
    return qobject_cast<const QTextEdit*>(object) || qobject_cast<const QPlainTextEdit*>(object);
}

// The controls' own insertion of pasted data (protected), named as their
// subclasses name it, so that a subclass's override (a length limit) applies.
struct PlainInsertion : QPlainTextEdit {
    using QPlainTextEdit::insertFromMimeData;
};
struct RichInsertion : QTextEdit {
    using QTextEdit::insertFromMimeData;
};

// The editable multi-line text whose viewport `object` is; null for anything
// else. A disabled one (or one inside a disabled window or group) takes no
// click, as Qt gives it none.
QAbstractScrollArea* EditableTextOf(QObject* object)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(object ? object->parent() : nullptr);
    if (!area || area->viewport() != object || !area->isEnabled())
        return nullptr;
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(area))
        return plain->textInteractionFlags() & Qt::TextEditable ? area : nullptr;
    if (const auto* rich = qobject_cast<const QTextEdit*>(area))
        return rich->textInteractionFlags() & Qt::TextEditable ? area : nullptr;
    return nullptr;
}

// A middle-click's paste of the selection, as Qt does it: the cursor put
// where the click was and the selection's text inserted there. Qt reads
// the selection once to see what it offers and again to paste it, and ends
// the program when it finds no format; a program that selected and ended in
// between would leave it none. The selection's text is read once here and
// inserted as text only.
void PasteSelection(QAbstractScrollArea* control, QPoint at)
{
    const QString text = QGuiApplication::clipboard()->text(QClipboard::Selection);
    if (text.isEmpty())
        return;
    QMimeData data;
    data.setText(text);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        plain->setTextCursor(plain->cursorForPosition(at));
        (plain->*&PlainInsertion::insertFromMimeData)(&data);
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        rich->setTextCursor(rich->cursorForPosition(at));
        (rich->*&RichInsertion::insertFromMimeData)(&data);
    }
}

class PasteFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && IsTextControl(watched))
            return static_cast<const QKeyEvent*>(event)->matches(QKeySequence::Paste) && !ClipboardHasData();
        if (event->type() == QEvent::MouseButtonRelease)
            return MiddleClick(watched, *static_cast<const QMouseEvent*>(event));
        return false;
    }

private:
    // The middle-click's paste where the platform has a selection (X11).
    static bool MiddleClick(QObject* watched, const QMouseEvent& release)
    {
        if (release.button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
            return false;
        QAbstractScrollArea* control = EditableTextOf(watched);
        if (!control)
            return false;
        PasteSelection(control, release.position().toPoint());
        return true;
    }
};

} // namespace

bool ClipboardHasData()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && !data->formats().isEmpty();
}

void Paste(QWidget* control)
{
    if (!control || (IsTextControl(control) && !ClipboardHasData()))
        return;
    QMetaObject::invokeMethod(control, "paste");
}

void GuardPaste(QApplication& app)
{
    constexpr const char* Installed = "zqPasteGuard";
    if (app.property(Installed).toBool())
        return;
    app.setProperty(Installed, true);
    app.installEventFilter(new PasteFilter(&app));
}

} // namespace zq::win
