// The paste of the text controls, held back while the clipboard offers nothing.
#include "platform/qtlayer/PasteGuard.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace zq::win {

namespace {

bool IsTextControl(const QObject* object)
{
    return qobject_cast<const QTextEdit*>(object) || qobject_cast<const QPlainTextEdit*>(object);
}

class PasteFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !IsTextControl(watched))
            return false;
        return static_cast<const QKeyEvent*>(event)->matches(QKeySequence::Paste) && !ClipboardHasData();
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
