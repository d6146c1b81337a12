// Double clicks held to the widget that took their first click.
#include "platform/qtlayer/DoubleClickGuard.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QWidget>

#include <optional>

namespace zq::win {

namespace {

// The window a widget is in as the user sees windows: its top-level window,
// or the view's window inside the main window.
const QWidget* WindowOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->isWindow() || qobject_cast<const QMdiSubWindow*>(w))
            return w;
    return nullptr;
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
        const quint64 time = static_cast<QMouseEvent*>(event)->timestamp();
        switch (type) {
        case QEvent::MouseButtonPress:
            m_pressed = widget;
            m_pressTime = time;
            m_dropped = nullptr;
            return false;
        case QEvent::MouseButtonDblClick: {
            // Widgets get it in place of the second press; the first press
            // went to m_pressed (gone with its window, when it closed). One
            // made without a first press of its own is left as it comes.
            const quint64 interval = static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
            const bool firstPressSeen = m_pressTime && time >= *m_pressTime && time - *m_pressTime <= interval;
            if (!firstPressSeen || (m_pressed && WindowOf(m_pressed) == WindowOf(widget)))
                return false;
            m_dropped = widget;
            return true;
        }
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
    std::optional<quint64> m_pressTime;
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
