// The "Pending operation" window behind CPendingDlgThr and the state it
// shares with the handle. The window lives on the user-interface thread; the
// handle may be used from any thread and reaches the window only through the
// shared state and calls queued to that thread.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>

class QCheckBox;
class QLabel;
class QPushButton;

namespace zq::dialogs {

enum PendingButton : int { PendingOk = 1, PendingCancel = 2, PendingRetry = 4, PendingContinue = 8, PendingUseOnAll = 16 };

class PendingDialog;

struct PendingShared {
    // Guarded by `mutex`: the texts and masks the window shows on its next update.
    std::mutex mutex;
    QString text;
    QString caption;
    int shown = 0;
    int enabled = 0;
    bool initDone = false;  // the window is up (or could not come up)
    bool ended = false;     // the window is gone
    std::condition_variable changed;

    // Written by the window's buttons, read by the caller: the last press counts.
    std::atomic<int> pressed{0};

    // Touched on the user-interface thread only.
    QPointer<PendingDialog> dialog;
};

class PendingDialog : public QDialog {
    Q_OBJECT
public:
    explicit PendingDialog(std::shared_ptr<PendingShared> shared);
    ~PendingDialog() override;

    // Shows the shared text, caption and masks.
    void UpdateControls();

    static int OpenCount();

signals:
    void buttonPressed(int code);

protected:
    void reject() override;  // Escape counts as Cancel; the window stays
    void closeEvent(QCloseEvent* event) override;

private:
    void Press(int code);
    void GrowToText();

    std::shared_ptr<PendingShared> m_shared;
    QLabel* m_text = nullptr;
    QCheckBox* m_useOnAll = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_retry = nullptr;
    QPushButton* m_continue = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace zq::dialogs
