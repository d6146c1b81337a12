// CPendingDlgThr: the caller's handle to the "Pending operation" window of a
// long operation. The caller changes its text and buttons, polls the last
// button pressed, asks a question and waits for the answer, and ends it.
//
// The window lives on the user-interface thread. When that thread is the
// caller, the window is served while the caller polls (SetText, IsPressed)
// or waits; calls from any other thread only change the shared state and
// queue the window's update, so they never touch a widget.
#pragma once

#include <QString>

#include <memory>

class QWidget;

namespace zq::dialogs {
struct PendingShared;
}

class CPendingDlgThr {
public:
    // Button bits of `shown` and `enabled`: 1 OK, 2 Cancel, 4 Retry,
    // 8 Continue, 16 the check box "&use on all". A null caption keeps the
    // title "Pending operation".
    CPendingDlgThr(int shown, int enabled, const QString& text = QString(), const QString& caption = QString());
    CPendingDlgThr(const CPendingDlgThr& other) = default;
    CPendingDlgThr& operator=(const CPendingDlgThr& other) = default;
    ~CPendingDlgThr();

    // Replaces the text, the caption when not null and the enabled mask when >= 0.
    void SetText(const QString& text, const QString& caption = QString(), int enabled = -1);
    // The code of the last button pressed AND mask; 0 without a window.
    int IsPressed(int mask);
    // Shows the text with only the `enabled` buttons enabled and blocks until
    // one is pressed; returns its code. 2 at once without a window, and 2 when
    // the window ends while waiting. With a message answerer or the process
    // answer installed (tests, ZQDESK_ANSWER) nothing is shown: the question
    // is logged and answered at once, 1 (OK) for OK or Yes, else 2 (Cancel).
    int Wait(const QString& text, int enabled, int unused = 0, const QString& caption = QString());
    // The window (use on the user-interface thread only); null without one.
    QWidget* HWND() const;
    // Ends the window; nothing without one.
    void Destroy();

    // Windows open now: the host holds back its idle delivery of change
    // notices while one is open, so views are not re-entered mid-operation.
    static int OpenCount();

private:
    std::shared_ptr<zq::dialogs::PendingShared> m_thr;
};
