// The guard of modal windows that no test handles.
#include "tests/support/ModalGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace zq::test {

namespace {

// Watches modal windows through an event filter on the application and a 100 ms timer, and fails
// the running test when one stays unhandled past the limit. The filter records a window at its
// Show event with the waits and event loops running then. Each tick drops entries whose window is
// gone or hidden, restarts the time of handled ones and closes those that are due. The limit, the
// wait count and the current guard are file-level state, which ModalLimit, TestWait and the
// guard's own lifetime change.
constexpr int TickMs = 100;
// A test that keeps opening windows nobody answers ends the process rather
// than loop: the signal watch names the test.
constexpr int MostClosesPerTest = 10;

int s_limitMs = ModalGuard::DefaultLimitMs;
ModalGuard* s_current = nullptr;
// Counted per thread: Tick reads the count of the guard's thread, so a wait on another thread does
// not make a window handled.
thread_local int s_waits = 0;

int Loops() { return QThread::currentThread()->loopLevel(); }

bool IsModalWindow(const QWidget* w)
{
    return w && w->isWindow() && w->isModal() && w->isVisible();
}

QString Cut(QString text)
{
    text = text.simplified();
    constexpr int Most = 400;
    return text.size() > Most ? text.left(Most) + QStringLiteral("...") : text;
}

} // namespace

void ModalGuard::Install()
{
    // The application becomes the guard's parent and deletes it with itself.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        new ModalGuard(QCoreApplication::instance());
}

ModalGuard::ModalGuard(QObject* application) : QObject(application)
{
    s_current = this;
    application->installEventFilter(this);
    connect(&m_tick, &QTimer::timeout, this, &ModalGuard::Tick);
    m_tick.start(TickMs);
}

ModalGuard::~ModalGuard()
{
    // A guard made later has taken the pointer over and must stay registered.
    if (s_current == this)
        s_current = nullptr;
}

ModalGuard* ModalGuard::Current() { return s_current; }

QString ModalGuard::Describe(QWidget* window)
{
    QString text;
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        text = box->text();
        if (!box->informativeText().isEmpty())
            text += u' ' + box->informativeText();
    } else if (auto* files = qobject_cast<QFileDialog*>(window)) {
        text = QStringLiteral("in ") + QDir::toNativeSeparators(files->directory().absolutePath());
    } else {
        QStringList labels;
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (!label->text().trimmed().isEmpty())
                labels << label->text().trimmed();
        text = labels.join(QStringLiteral(" | "));
    }
    text = Cut(text);
    return QStringLiteral("%1 \"%2\"%3")
        .arg(QString::fromLatin1(window->metaObject()->className()), window->windowTitle(),
             text.isEmpty() ? QString() : QStringLiteral(": ") + text);
}

void ModalGuard::CloseLeftovers()
{
    ModalGuard* guard = Current();
    if (!guard)
        return;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (IsModalWindow(w))
            guard->Close(w, QStringLiteral("A modal window was still open when the test ended; closed: ") + Describe(w));
}

bool ModalGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && w->isModal())
            Watch(w);
    }
    // The base class returns false, so the event still reaches the window.
    return QObject::eventFilter(watched, event);
}

ModalGuard::Watched* ModalGuard::Find(QWidget* window)
{
    for (Watched& w : m_watched)
        if (w.window == window)
            return &w;
    return nullptr;
}

ModalGuard::Watched& ModalGuard::Watch(QWidget* window)
{
    // A window shown again reuses its entry, with its waits, loops and time taken anew.
    Watched* entry = Find(window);
    if (!entry)
        entry = &m_watched.emplace_back();
    entry->window = window;
    entry->waits = s_waits;
    entry->loops = Loops();
    entry->quiet.start();
    entry->quietTicks = 0;
    return *entry;
}

// For a window shown at loop level 1 with no wait, its own exec() makes level 2, which is not
// above 1 + 1; level 3 or one wait begun since counts as handling.
bool ModalGuard::Handled(const Watched& watched) const
{
    // exec() runs one event loop of the window's own; a deeper loop or a
    // later wait is someone working on the window.
    return s_waits > watched.waits || Loops() > watched.loops + 1;
}

void ModalGuard::Tick()
{
    // A destroyed window leaves a null QPointer, which IsModalWindow rejects, so its entry goes
    // here too.
    std::erase_if(m_watched, [](const Watched& w) { return !IsModalWindow(w.window); });
    // One shown before the guard was made is timed from now.
    if (QWidget* top = QApplication::activeModalWidget(); IsModalWindow(top) && !Find(top))
        Watch(top);
    // Collected first because Close erases from m_watched, which would break the loop over it;
    // QPointers because closing one window can destroy another.
    std::vector<QPointer<QWidget>> due;
    for (Watched& w : m_watched) {
        if (Handled(w)) {
            w.quiet.start();
            w.quietTicks = 0;
            continue;
        }
        // At the limit of 5000 ms the tick condition needs 25 quiet ticks (25 * 100 * 2), half of
        // what an unhindered timer gives in that time.
        ++w.quietTicks;
        // Wall time and ticks both: a starved process has not given the
        // handlers their chance.
        if (w.quiet.elapsed() >= s_limitMs && w.quietTicks * TickMs * 2 >= s_limitMs)
            due.push_back(w.window);
    }
    for (const QPointer<QWidget>& w : due)
        if (w)
            Close(w, QStringLiteral("A modal window nobody handled for %1 s was closed: %2")
                         .arg(s_limitMs / 1000.0)
                         .arg(Describe(w)));
}

void ModalGuard::Close(QWidget* window, const QString& failure)
{
    std::erase_if(m_watched, [window](const Watched& w) { return w.window == window; });
    const void* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test != m_test) {
        m_test = test;
        m_closes = 0;
    }
    ADD_FAILURE() << failure.toStdString();
    // Each step runs only if the window is still visible after the one before: a dialog may
    // override reject(), and a close event can be ignored, but hide() asks nobody.
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    if (window->isVisible())
        window->close();
    if (window->isVisible())
        window->hide();
    // Counted before the comparison, so the eleventh close within one test ends the process.
    if (++m_closes > MostClosesPerTest) {
        std::fprintf(stderr, "\n*** the test keeps opening modal windows nobody handles\n");
        ::kill(::getpid(), SIGTERM);
    }
}

TestWait::TestWait() { ++s_waits; }

TestWait::~TestWait() { --s_waits; }

void ModalHandled(QWidget* window)
{
    ModalGuard* guard = ModalGuard::Current();
    if (!guard || !IsModalWindow(window))
        return;
    // A known entry keeps the waits and loops from when the window showed; Watch would record the
    // driver's own as the baseline, and they would no longer count as handling.
    if (ModalGuard::Watched* entry = guard->Find(window)) {
        entry->quiet.start();
        entry->quietTicks = 0;
    } else {
        guard->Watch(window);
    }
}

// The old limit is saved before the new one is set, so nested objects restore correctly when they
// end in reverse order.
ModalLimit::ModalLimit(int ms) : m_previous(s_limitMs) { s_limitMs = ms; }

ModalLimit::~ModalLimit() { s_limitMs = m_previous; }

} // namespace zq::test
