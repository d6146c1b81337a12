// The filter that keeps the menu keys of the kept windows from their controls.
#include "platform/qtlayer/MenuKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <algorithm>
#include <utility>
#include <vector>

namespace zq::win {

namespace {

// The key an item shows: its shortcut, else the key its text names after a tab.
QKeySequence ShownKey(const QAction& item)
{
    if (!item.shortcut().isEmpty())
        return item.shortcut();
    const QString text = item.text();
    const qsizetype tab = text.indexOf(u'\t');
    if (tab < 0)
        return {};
    return QKeySequence::fromString(text.mid(tab + 1).remove(u'&'), QKeySequence::PortableText);
}

bool MenusShow(const QList<QAction*>& items, const QKeySequence& key)
{
    return std::any_of(items.begin(), items.end(), [&key](const QAction* item) {
        if (const QMenu* menu = item->menu())
            return MenusShow(menu->actions(), key);
        return !item->isSeparator() && ShownKey(*item) == key;
    });
}

bool WindowBinds(const QMainWindow& window, const QKeySequence& key)
{
    const QList<QAction*> actions = window.findChildren<QAction*>();
    return std::any_of(actions.begin(), actions.end(), [&key](const QAction* action) {
        const Qt::ShortcutContext context = action->shortcutContext();
        return (context == Qt::WindowShortcut || context == Qt::ApplicationShortcut) && action->shortcuts().contains(key);
    });
}

class MenuKeyFilter : public QObject
{
public:
    // The filter of the running application, made with its first kept window.
    static MenuKeyFilter& Instance()
    {
        static QPointer<MenuKeyFilter> filter;  // goes with its application
        if (!filter) {
            filter = new MenuKeyFilter(qApp);
            qApp->installEventFilter(filter);
        }
        return *filter;
    }

    void Keep(QMainWindow* window, std::function<void()> beforeKey)
    {
        m_windows.emplace_back(window, std::move(beforeKey));
        connect(window, &QObject::destroyed, this, [this, window] {
            std::erase_if(m_windows, [window](const Kept& kept) { return kept.first == window; });
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* top = widget->window();
        const auto kept = std::find_if(m_windows.begin(), m_windows.end(), [top](const Kept& k) { return k.first == top; });
        if (kept == m_windows.end())
            return false;
        const auto& window = *static_cast<QMainWindow*>(top);
        if (!IsMenuKey(window, QKeySequence(static_cast<const QKeyEvent*>(event)->keyCombination())))
            return false;
        // The override passes each control from the focused one up to the
        // window: the window is told once, at the first.
        QWidget* focus = QApplication::focusWidget();
        if (type == QEvent::ShortcutOverride && kept->second && widget == (focus ? focus : top))
            kept->second();
        // Left unaccepted, the override hands the key to the window's
        // shortcuts; a key press comes only when none took it (its item is
        // disabled), and then goes nowhere.
        return true;
    }

private:
    explicit MenuKeyFilter(QObject* parent) : QObject(parent) {}

    using Kept = std::pair<QMainWindow*, std::function<void()>>;
    std::vector<Kept> m_windows;
};

} // namespace

void KeepMenuKeys(QMainWindow* window, std::function<void()> beforeKey)
{
    MenuKeyFilter::Instance().Keep(window, std::move(beforeKey));
}

bool IsMenuKey(const QMainWindow& window, const QKeySequence& key)
{
    const auto* bar = qobject_cast<const QMenuBar*>(window.menuWidget());
    return bar && !key.isEmpty() && MenusShow(bar->actions(), key) && WindowBinds(window, key);
}

} // namespace zq::win
