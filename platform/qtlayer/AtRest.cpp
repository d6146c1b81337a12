// The program at rest, and what waits for it.
#include "platform/qtlayer/AtRest.h"

#include "platform/qtlayer/ExceptionGuard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <deque>

namespace zq::win {

namespace {

int g_busyLoops = 0;  // BusyLoop held (user-interface thread only)
int g_restLevel = 0;  // the event loop level of the loop the program idles in

// While a loop is open the waiting calls look again this often: the end of a
// message box or a menu posts nothing this layer could hear of.
constexpr int LookAgainMs = 50;

class RestWatch : public QObject {
public:
    static RestWatch& Instance()
    {
        static RestWatch* watch = new RestWatch;  // lives as long as the process
        return *watch;
    }

    void Add(QObject* context, std::function<void()> fn)
    {
        m_waiting.push_back({QPointer<QObject>(context), std::move(fn)});
        Schedule(0);
    }

    int Count() const { return static_cast<int>(m_waiting.size()); }

private:
    struct Waiting {
        QPointer<QObject> context;
        std::function<void()> fn;
    };

    RestWatch()
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { RunIfAtRest(); });
    }

    void Schedule(int ms)
    {
        if (!m_timer.isActive() || ms < m_timer.remainingTime())
            m_timer.start(ms);
    }

    void RunIfAtRest()
    {
        // Only the calls waiting now: one that asks for another close (a
        // window's close asking to close again) waits for the next look.
        for (std::size_t n = m_waiting.size(); n > 0 && !m_waiting.empty(); --n) {
            if (!AtRest()) {
                Schedule(LookAgainMs);
                return;
            }
            Waiting next = std::move(m_waiting.front());
            m_waiting.pop_front();
            // A call that fails is reported; the ones behind it still run.
            if (next.context)
                guarded("deferred call", next.fn);
        }
        if (!m_waiting.empty())
            Schedule(AtRest() ? 0 : LookAgainMs);
    }

    std::deque<Waiting> m_waiting;
    QTimer m_timer;
};

} // namespace

bool AtRest()
{
    if (g_busyLoops > 0 || QThread::currentThread()->loopLevel() > g_restLevel)
        return false;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    return QApplication::activeModalWidget() == nullptr && QApplication::activePopupWidget() == nullptr;
}

int RunMainLoop()
{
    const int outer = g_restLevel;
    g_restLevel = QThread::currentThread()->loopLevel() + 1;
    const int code = QApplication::exec();
    g_restLevel = outer;
    return code;
}

BusyLoop::BusyLoop()
{
    ++g_busyLoops;
}

BusyLoop::~BusyLoop()
{
    --g_busyLoops;
}

void WhenAtRest(QObject* context, std::function<void()> fn)
{
    if (!QCoreApplication::instance())
        return;
    RestWatch::Instance().Add(context, std::move(fn));
}

void CloseWhenAtRest(QWidget* window)
{
    if (!window)
        return;
    WhenAtRest(window, [window] { window->close(); });
}

bool PostponeCloseUntilRest(QWidget* window, QCloseEvent* event)
{
    if (AtRest() || window == QApplication::activeModalWidget() || window == QApplication::activePopupWidget())
        return false;
    event->ignore();
    // A view's frame in the main window closes with its sub-window.
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    CloseWhenAtRest(sub ? static_cast<QWidget*>(sub) : window);
    return true;
}

int WaitingForRest()
{
    return RestWatch::Instance().Count();
}

} // namespace zq::win
