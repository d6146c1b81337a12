// The pending-operation handle over a window on the user-interface thread.
#include "dialogs/CPendingDlgThr.h"

#include "dialogs/PendingDialog.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "platform/qtlayer/AtRest.h"
#include "platform/qtlayer/WindowMessages.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <thread>

using zq::dialogs::PendingDialog;
using zq::dialogs::PendingShared;

namespace {

using namespace std::chrono_literals;
constexpr auto startWait = 10000ms;
constexpr auto endWait = 5000ms;
constexpr auto pumpInterval = 20ms;  // how often polling serves the window

// Runs `fn` on the user-interface thread: at once when already there, else queued.
template <class Fn>
void onUiThread(Fn&& fn)
{
    if (zq::win::isUiThread())
        fn();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::forward<Fn>(fn), Qt::QueuedConnection);
}

// When the window was last served (user-interface thread only).
std::chrono::steady_clock::time_point lastServed {};

// Lets the window repaint and take clicks while the caller is busy, at most
// every pumpInterval so that a caller polling once per record stays fast.
void serveWindow()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - lastServed < pumpInterval)
        return;
    lastServed = now;
    const zq::win::BusyLoop busy;  // the caller's work waits on the stack
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void createWindow(const std::shared_ptr<PendingShared>& shared)
{
    // A new window shows and takes a click at its caller's first poll.
    lastServed = {};
    auto* dlg = new PendingDialog(shared);
    {
        std::lock_guard lock(shared->mutex);
        shared->dialog = dlg;
    }
    dlg->UpdateControls();
    dlg->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dlg->move(screen->availableGeometry().center() - dlg->rect().center());
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
    {
        std::lock_guard lock(shared->mutex);
        shared->initDone = true;
    }
    shared->changed.notify_all();
}

void updateWindow(const std::shared_ptr<PendingShared>& shared)
{
    if (shared->dialog)
        shared->dialog->UpdateControls();
}

void endWindow(const std::shared_ptr<PendingShared>& shared)
{
    delete shared->dialog.data();
    {
        std::lock_guard lock(shared->mutex);
        shared->ended = true;
    }
    shared->changed.notify_all();
}

} // namespace

CPendingDlgThr::CPendingDlgThr(int shown, int enabled, const QString& text, const QString& caption)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;  // no user interface: the handle stays without a window
    auto shared = std::make_shared<PendingShared>();
    shared->text = text;
    shared->caption = caption;
    shared->shown = shown;
    shared->enabled = enabled;
    m_thr = shared;
    onUiThread([shared] { createWindow(shared); });
    if (!zq::win::isUiThread()) {
        // As long as the user-interface thread is busy the window cannot come
        // up; the handle is kept after the time-out all the same.
        std::unique_lock lock(shared->mutex);
        shared->changed.wait_for(lock, startWait, [&] { return shared->initDone; });
    }
}

CPendingDlgThr::~CPendingDlgThr()
{
    Destroy();
}

void CPendingDlgThr::SetText(const QString& text, const QString& caption, int enabled)
{
    auto shared = m_thr;
    if (!shared)
        return;
    {
        std::lock_guard lock(shared->mutex);
        shared->text = text;
        if (!caption.isNull())
            shared->caption = caption;
        if (enabled >= 0)
            shared->enabled = enabled;
    }
    onUiThread([shared] { updateWindow(shared); });
    if (zq::win::isUiThread())
        serveWindow();
}

int CPendingDlgThr::IsPressed(int mask)
{
    // Serving the window handles events, which may end it (Destroy).
    const std::shared_ptr<PendingShared> shared = m_thr;
    if (!shared)
        return 0;
    if (zq::win::isUiThread())
        serveWindow();
    return shared->pressed.load() & mask;
}

int CPendingDlgThr::Wait(const QString& text, int enabled, int, const QString& caption)
{
    auto shared = m_thr;
    if (!shared)
        return 2;
    // Tests and unattended runs answer the question without a window: OK for
    // an answer of OK or Yes, Cancel otherwise.
    if (const int answer = zq::UnattendedAnswer(text, MB_OKCANCEL | MB_ICONQUESTION)) {
        const int code = answer == IDOK || answer == IDYES ? 1 : 2;
        zq::RootLog().LogSource(QStringLiteral("CPendingDlgThr::Wait"), LogLevel::Warning, u"%s (answered %s)", text,
                                code == 1 ? QStringLiteral("OK") : QStringLiteral("Cancel"));
        shared->pressed = 0;
        return code;
    }
    const bool ui = zq::win::isUiThread();
    if (ui)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    int remembered = 0;
    {
        std::lock_guard lock(shared->mutex);
        remembered = shared->enabled;
        shared->enabled = enabled;
    }
    shared->pressed = 0;
    SetText(text, caption, -1);
    onUiThread([shared] {
        if (shared->dialog) {
            shared->dialog->raise();
            shared->dialog->activateWindow();
        }
    });

    auto windowEnded = [&] {
        std::lock_guard lock(shared->mutex);
        return shared->ended;
    };
    if (ui) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (shared->pressed.load() != 0 || !shared->dialog)
                loop.quit();
        });
        if (shared->dialog)
            QObject::connect(shared->dialog, &PendingDialog::buttonPressed, &loop, &QEventLoop::quit);
        poll.start(100);
        const zq::win::BusyLoop busy;  // the caller waits on the stack for the answer
        if (shared->pressed.load() == 0 && shared->dialog)
            loop.exec();
    } else {
        while (shared->pressed.load() == 0 && !windowEnded())
            std::this_thread::sleep_for(100ms);
    }

    {
        // The window keeps showing the question's buttons until the next SetText.
        std::lock_guard lock(shared->mutex);
        shared->enabled = remembered;
    }
    int code = shared->pressed.exchange(0);
    if (ui)
        QApplication::restoreOverrideCursor();
    return code != 0 ? code : 2;
}

QWidget* CPendingDlgThr::HWND() const
{
    return m_thr && zq::win::isUiThread() ? m_thr->dialog.data() : nullptr;
}

void CPendingDlgThr::Destroy()
{
    auto shared = std::move(m_thr);  // leaves the handle without a window
    if (!shared)
        return;
    onUiThread([shared] { endWindow(shared); });
    if (!zq::win::isUiThread()) {
        std::unique_lock lock(shared->mutex);
        shared->changed.wait_for(lock, endWait, [&] { return shared->ended; });
    }
}

int CPendingDlgThr::OpenCount()
{
    return PendingDialog::OpenCount();
}
