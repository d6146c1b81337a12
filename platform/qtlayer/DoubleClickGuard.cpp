// Double clicks held to the widget that took their first click.
#include "platform/qtlayer/DoubleClickGuard.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace zq::win {

namespace {

bool Related(const QWidget* a, const QWidget* b)
{
    return a == b || a->isAncestorOf(b) || b->isAncestorOf(a);
}

class DoubleClickFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // The window system's clicks as they reach their widget (one passed
        // on to the parents is no longer spontaneous).
        if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
            || !event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (type) {
        case QEvent::MouseButtonPress:
            m_pressed = widget;
            m_dropped = nullptr;
            return false;
        case QEvent::MouseButtonDblClick:
            // Widgets get it in place of the second press; the first press
            // went to m_pressed.
            if (m_pressed && Related(m_pressed, widget))
                return false;
            m_dropped = widget;
            return true;
        default:
            // The release that ends a dropped double click goes with it.
            if (!m_dropped || widget != m_dropped)
                return false;
            m_dropped = nullptr;
            return true;
        }
    }

private:
    QPointer<QWidget> m_pressed;
    QPointer<QWidget> m_dropped;
};

} // namespace

void GuardDoubleClicks(QApplication& app)
{
    constexpr const char* Installed = "zqDoubleClickGuard";
    if (app.property(Installed).toBool())
        return;
    app.setProperty(Installed, true);
    app.installEventFilter(new DoubleClickFilter(&app));
}

} // namespace zq::win
