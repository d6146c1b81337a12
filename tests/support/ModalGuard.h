// A modal window that nothing in a test handles never hangs the run. The
// guard (one per QApplication, made by the test main as the application
// object is made) times every modal window from when it shows; one left
// alone for its limit (five seconds) is named in a failure of the running
// test (class, title and text), then closed, so that the exec() the test
// is blocked in returns and the run goes on. A modal window still open when
// a test ends is named and closed the same way.
//
// A window counts as handled while a wait of the test that began after it
// showed runs (TestWait: WaitFor called by the code that works on the
// window) and when a driver says so (ModalHandled:
// PendingDriver leaving a "Pending operation" window open on purpose).
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace zq::test {

class ModalGuard : public QObject
{
public:
    static constexpr int DefaultLimitMs = 5000;

    // Guards the application object when it is a QApplication.
    static void Install();
    // A window as the guard names it: class, title and text (a message
    // box's text, a file dialog's folder, the labels of other windows).
    static QString Describe(QWidget* window);
    // Names every modal window still open in a failure and closes it.
    static void CloseLeftovers();

    ~ModalGuard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend void ModalHandled(QWidget* window);
    struct Watched
    {
        QPointer<QWidget> window;
        int waits = 0;  // the test's waits running when it showed
        int loops = 0;  // the event loops running when it showed
        QElapsedTimer quiet;
        int quietTicks = 0;
    };

    explicit ModalGuard(QObject* application);
    static ModalGuard* Current();
    Watched* Find(QWidget* window);
    // Times the window from now, with the waits and loops running now.
    Watched& Watch(QWidget* window);
    bool Handled(const Watched& watched) const;
    void Tick();
    void Close(QWidget* window, const QString& failure);

    QTimer m_tick;
    std::vector<Watched> m_watched;
    const void* m_test = nullptr;  // the test the closes below were counted for
    int m_closes = 0;
};

// A wait of the test: while it runs, the modal windows shown before it
// began count as handled.
class TestWait
{
public:
    TestWait();
    ~TestWait();
    TestWait(const TestWait&) = delete;
    TestWait& operator=(const TestWait&) = delete;
};

// A driver handles `window` and leaves it open on purpose: its time starts
// again.
void ModalHandled(QWidget* window);

// The time a modal window may stay unhandled while the object lives (the
// guard's own tests).
class ModalLimit
{
public:
    explicit ModalLimit(int ms);
    ~ModalLimit();
    ModalLimit(const ModalLimit&) = delete;
    ModalLimit& operator=(const ModalLimit&) = delete;

private:
    int m_previous;
};

} // namespace zq::test
