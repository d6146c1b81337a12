// A modal window nobody handles is named in a failure and closed within
// the guard's limit, so the run goes on; windows a test works on, or a
// driver leaves open on purpose, are left alone.
#include "tests/support/ModalGuard.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <string>
#include <vector>

namespace {

// The tests open real dialogs under a short guard limit and look at what the guard does to them.
// Failures() catches the test failures raised meanwhile, so an expected failure can be examined
// without failing the run. The first test expects one failure that names the window, the second
// expects none while a dialog is being handled, and the third calls the guard's closing of
// leftovers directly. The first two keep a Backstop beside each case, since exec() would otherwise
// block for good.
constexpr int LimitMs = 400;
// Closes what the guard failed to close, so that a broken guard fails the
// test instead of hanging it.
constexpr int BackstopMs = 30000;

// Starts a one-shot timer when constructed and, if a modal window is still active after 30
// seconds, closes it and sets fired. It must be created before the blocking exec(), whose event
// loop runs the timer. The slot captures this, which is sound because the timer is a member and
// ends with the object.
struct Backstop
{
    Backstop()
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                fired = true;
                modal->close();
            }
        });
        timer.start(BackstopMs);
    }
    QTimer timer;
    bool fired = false;
};

class ModalGuardTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // An application made elsewhere in the program is reused, as Qt allows only one at a time.
        if (QApplication::instance())
            return;
        // A platform chosen from outside is kept; offscreen is only the fallback, so that the
        // tests run without a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv, so they must live as long as it does,
        // hence static.
        static int argc = 1;
        static char name[] = "modalguard";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);  // lives as long as the program
    }

    // Runs `act` with the failures it adds caught; their messages.
    static std::vector<std::string> Failures(const std::function<void()>& act)
    {
        ::testing::TestPartResultArray results;
        {
            ::testing::ScopedFakeTestPartResultReporter catcher(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            // While the catcher stands, failures on this thread go into results instead of the
            // running test; those of other threads are not caught.
            act();
        }
        // The messages are read after the catcher's block, when reporting is back to normal.
        std::vector<std::string> messages;
        for (int i = 0; i < results.size(); ++i)
            messages.push_back(results.GetTestPartResult(i).message());
        return messages;
    }

    // gtest builds a new fixture for each test, so this object exists before the body opens a
    // window and lasts until the body is done.
    zq::test::ModalLimit limit {LimitMs};
};

TEST_F(ModalGuardTest, NamesAndClosesAModalNobodyHandles)
{
    QTemporaryDir folder;
    const std::string folderPath = folder.path().toStdString();
    struct Case
    {
        const char* name;
        std::function<void()> open;  // blocks in the window's exec()
        std::vector<std::string> named;
    };
    // The named parts must all occur in the one failure message: the window's class, its quoted
    // title and its content. The last case also fixes that the texts of several labels are joined
    // with a bar.
    const Case cases[] = {
        {"message box",
         [] {
             QMessageBox box(QMessageBox::Question, QStringLiteral("Delete record"),
                             QStringLiteral("Delete the account Smith?"), QMessageBox::Yes | QMessageBox::No);
             box.exec();
         },
         {"QMessageBox", "\"Delete record\"", "Delete the account Smith?"}},
        {"file dialog",
         [&folder] { QFileDialog::getOpenFileName(nullptr, QStringLiteral("Choose a template"), folder.path()); },
         {"QFileDialog", "\"Choose a template\"", folderPath}},
        {"other dialog",
         [] {
             QDialog dialog;
             dialog.setWindowTitle(QStringLiteral("Import"));
             auto* layout = new QVBoxLayout(&dialog);
             layout->addWidget(new QLabel(QStringLiteral("Reading the mail folder")));
             layout->addWidget(new QLabel(QStringLiteral("3 of 12 messages")));
             dialog.exec();
         },
         {"QDialog", "\"Import\"", "Reading the mail folder | 3 of 12 messages"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Backstop backstop;
        bool returned = false;
        const auto failures = Failures([&] {
            c.open();
            // Reached only once exec() has returned, so it shows that the blocked code went on
            // after the window was closed.
            returned = true;
        });
        EXPECT_TRUE(returned);
        EXPECT_FALSE(backstop.fired) << "the guard did not close the window";
        // Exactly one failure is required, and the test stops here otherwise, because failures[0]
        // is read next.
        ASSERT_EQ(failures.size(), 1u);
        for (const std::string& part : c.named)
            EXPECT_NE(failures[0].find(part), std::string::npos) << failures[0] << "\nlacks: " << part;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(ModalGuardTest, LeavesAloneWhatATestHandles)
{
    struct Case
    {
        const char* name;
        std::function<void(QDialog&)> handle;  // ends by accepting the dialog
    };
    // Each call starts a new clock and returns a check that turns true after 3 * 400 = 1200 ms,
    // well past the guard's limit. The clock is shared, so copies of the check made by
    // std::function or a connection measure from the same start.
    auto longerThanTheLimit = [] {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        return [clock] { return clock->elapsed() > 3 * LimitMs; };
    };
    const Case cases[] = {
        {"answered at once", [](QDialog& d) { QTimer::singleShot(0, &d, &QDialog::accept); }},
        {"a handler waits on it",
         [longerThanTheLimit](QDialog& d) {
             // The zero timer fires inside the dialog's exec(), so the waiting happens while the
             // dialog is open.
             QTimer::singleShot(0, &d, [&d, longerThanTheLimit] {
                 // Lives through the whole loop and marks the wait as the test's own; the loop
                 // keeps handling events, so the guard has its chance to act.
                 const zq::test::TestWait waiting;
                 const auto done = longerThanTheLimit();
                 while (!done())
                     QApplication::processEvents(QEventLoop::AllEvents, 20);
                 d.accept();
             });
         }},
        {"a driver leaves it open on purpose",
         [longerThanTheLimit](QDialog& d) {
             auto* driver = new QTimer(&d);
             QObject::connect(driver, &QTimer::timeout, &d, [&d, done = longerThanTheLimit()] {
                 if (done())
                     d.accept();
                 else
                     zq::test::ModalHandled(&d);
             });
             // Every 50 ms the driver reports the dialog as handled, about eight times within the
             // 400 ms limit, until 1200 ms have passed and it accepts.
             driver->start(50);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Backstop backstop;
        // Neither Accepted (1) nor Rejected (0), so a dialog that never returned a result is told
        // apart from both.
        int result = -1;
        const auto failures = Failures([&] {
            QDialog dialog;
            dialog.setWindowTitle(QStringLiteral("Options"));
            c.handle(dialog);
            result = dialog.exec();
        });
        // The message after the check is evaluated only when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(failures.empty()) << failures.front();
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_FALSE(backstop.fired);
    }
}

TEST_F(ModalGuardTest, ClosesAModalLeftOpenWhenTheTestEnds)
{
    QPointer<QDialog> dialog = new QDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Preferences"));
    // Unlike exec(), open() returns at once, which leaves the dialog showing when the leftovers
    // are closed.
    dialog->open();
    const auto failures = Failures([] { zq::test::ModalGuard::CloseLeftovers(); });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("QDialog \"Preferences\""), std::string::npos) << failures[0];
    // Closing deletes the dialog later, through the event loop, so it may be gone, with the
    // QPointer null, or only hidden; both count as closed.
    EXPECT_TRUE(!dialog || !dialog->isVisible());
    // Removes a dialog whose deferred deletion has not run yet; on a null pointer it does nothing.
    delete dialog;
}

} // namespace
