// A window's command that waits in an event loop of its own (a message box,
// a menu, a pending operation's serving of events), and a modal window or a
// popup open while the program's own loop serves events, keep their window:
// a close asked meanwhile (a change notice, Disconnect) waits until the
// command has returned or the window or popup has gone, then closes it once.
// A call waiting for rest that throws is reported and holds up none behind it.
#include "platform/qtlayer/AtRest.h"
#include "platform/qtlayer/ExceptionGuard.h"
#include "platform/qtlayer/tests/QtTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zq::win;

namespace {

class AtRestTest : public ::testing::Test {
protected:
    void SetUp() override { zq::test::ensureApplication(); }
};

// A record window as the frames make it: deleted on close, its close put off
// while a command of the program waits.
class Window : public QMainWindow {
public:
    Window() { setAttribute(Qt::WA_DeleteOnClose); }
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (PostponeCloseUntilRest(this, event))
            return;
        ++closes;
        event->accept();
    }
};

// The ways a command waits on the stack with the window's code under it,
// and the windows that take the user's input while the program's own loop
// serves events (the test's waits stand for that loop).
enum class Loop { MessageBox, MenuChoice, ServedEvents, ModalWindow, OpenPopup };

const char* Name(Loop loop)
{
    switch (loop) {
    case Loop::MessageBox: return "a message box";
    case Loop::MenuChoice: return "a menu, its item chosen";
    case Loop::ServedEvents: return "events served during long work";
    case Loop::ModalWindow: return "a modal window without a loop of its own";
    case Loop::OpenPopup: return "a combo box's open list";
    }
    return "";
}

// The window's command: `whileOpen` runs inside the loop (a close asked of
// the window as a notice would ask it, and the events it leads to); the
// loop's widgets are the window's children, on the command's stack.
void RunCommand(Window& window, Loop loop, const std::function<void()>& whileOpen)
{
    switch (loop) {
    case Loop::MessageBox: {
        QMessageBox box(QMessageBox::Information, QStringLiteral("zqDesk"), QStringLiteral("In use"), QMessageBox::Ok, &window);
        QTimer::singleShot(0, &box, [&] {
            whileOpen();
            box.accept();
        });
        box.exec();
        break;
    }
    case Loop::MenuChoice: {
        QMenu menu(&window);
        QAction* item = menu.addAction(QStringLiteral("Note"));
        // Chosen with the mouse: the menu hides, then the item's command
        // runs while the menu's loop still runs.
        QObject::connect(item, &QAction::triggered, &menu, whileOpen);
        QTimer::singleShot(0, &menu, [&menu, item] {
            QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(item).center());
        });
        menu.exec(window.mapToGlobal(QPoint(10, 10)));
        break;
    }
    case Loop::ServedEvents: {
        const BusyLoop busy;
        whileOpen();
        break;
    }
    case Loop::ModalWindow: {
        // A search's progress: modal, shown while the search goes on
        // through the events of the loop the program idles in. Guarded, so
        // that a window freed under it fails the test instead of the process.
        const QPointer<QDialog> progress = new QDialog(&window);
        progress->setWindowModality(Qt::ApplicationModal);
        progress->show();
        whileOpen();
        delete progress.data();
        break;
    }
    case Loop::OpenPopup: {
        const QPointer<QComboBox> kind = new QComboBox(&window);
        kind->addItems({QStringLiteral("Phone"), QStringLiteral("Mail")});
        kind->showPopup();
        whileOpen();
        delete kind.data();
        break;
    }
    }
}

} // namespace

TEST_F(AtRestTest, AWindowClosedUnderItsCommandsLoopClosesOnceTheCommandReturned)
{
    for (const Loop loop : {Loop::MessageBox, Loop::MenuChoice, Loop::ServedEvents, Loop::ModalWindow, Loop::OpenPopup}) {
        SCOPED_TRACE(Name(loop));
        QPointer<Window> window = new Window;
        window->show();
        bool ran = false;
        bool stayedWhileOpen = false;
        RunCommand(*window, loop, [&] {
            ran = true;
            EXPECT_FALSE(AtRest());
            CloseWhenAtRest(window);
            // The close is asked again by the user's close button, too.
            window->close();
            zq::test::HandlePending();
            stayedWhileOpen = window && window->isVisible() && window->closes == 0;
        });
        ASSERT_TRUE(ran);
        EXPECT_TRUE(stayedWhileOpen) << "the window went while its command waited";
        ASSERT_TRUE(window) << "the window went before its command returned";
        EXPECT_TRUE(AtRest());
        EXPECT_TRUE(zq::test::WaitFor([&] { return window.isNull(); })) << "the window closes once at rest";
        EXPECT_EQ(WaitingForRest(), 0);
    }
}

TEST_F(AtRestTest, WhatWaitsForRestRunsInOrderAndNotForAWindowThatWent)
{
    std::vector<int> ran;
    QPointer<QWidget> gone = new QWidget;
    QWidget kept;
    {
        const BusyLoop busy;
        WhenAtRest(&kept, [&] { ran.push_back(1); });
        WhenAtRest(gone, [&] { ran.push_back(2); });
        WhenAtRest(&kept, [&] { ran.push_back(3); });
        zq::test::HandlePending();
        EXPECT_TRUE(ran.empty());
        delete gone.data();
    }
    EXPECT_TRUE(zq::test::WaitFor([&] { return WaitingForRest() == 0; }));
    EXPECT_EQ(ran, (std::vector<int> {1, 3}));
    // At rest already: after the events waiting now, not at once.
    WhenAtRest(&kept, [&] { ran.push_back(4); });
    EXPECT_EQ(ran.size(), 2u);
    EXPECT_TRUE(zq::test::WaitFor([&] { return ran.size() == 3; }));
}

// A call that throws (a window's close whose record could not be read) is
// reported as every exception the window layer catches, and the calls asked
// after it still run, in their order, without another look being asked for.
TEST_F(AtRestTest, ACallThatThrowsIsReportedAndTheCallsBehindItStillRun)
{
    std::vector<std::string> reported;
    setExceptionReporter([&reported](std::exception_ptr error, const char* where) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            reported.push_back(std::string(where) + ": " + e.what());
        }
    });
    struct Restore {
        ~Restore() { setExceptionReporter({}); }
    } restore;
    QWidget kept;
    std::vector<int> ran;
    {
        const BusyLoop busy;
        WhenAtRest(&kept, [&] { ran.push_back(1); });
        WhenAtRest(&kept, [&] {
            ran.push_back(2);
            throw std::runtime_error("not read");
        });
        WhenAtRest(&kept, [&] { ran.push_back(3); });
        WhenAtRest(&kept, [&] { ran.push_back(4); });
    }
    EXPECT_TRUE(zq::test::WaitFor([&] { return WaitingForRest() == 0; }));
    EXPECT_EQ(ran, (std::vector<int> {1, 2, 3, 4}));
    EXPECT_EQ(reported, (std::vector<std::string> {"deferred call: not read"}));
}

// A view's frame in the main window closes with its MDI sub-window, once the
// command under the message has returned.
TEST_F(AtRestTest, AViewsFrameInTheMainWindowClosesWithItsSubWindow)
{
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.show();
    auto* frame = new Window;
    QPointer<QMdiSubWindow> sub = area->addSubWindow(frame);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    RunCommand(*frame, Loop::MessageBox, [&] {
        EXPECT_FALSE(sub->close());
        zq::test::HandlePending();
        EXPECT_TRUE(sub && sub->isVisible());
    });
    EXPECT_TRUE(zq::test::WaitFor([&] { return sub.isNull(); }));
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

// The window whose own loop runs (a dialog the command opened) closes at once.
TEST_F(AtRestTest, TheDialogOfTheOpenLoopClosesAtOnce)
{
    class Dialog : public QDialog {
    protected:
        void closeEvent(QCloseEvent* event) override
        {
            if (!PostponeCloseUntilRest(this, event))
                QDialog::closeEvent(event);
        }
    };
    Dialog dialog;
    bool closed = false;
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_FALSE(AtRest());
        closed = dialog.close();
    });
    dialog.exec();
    EXPECT_TRUE(closed);
}
