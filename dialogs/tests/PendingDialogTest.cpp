// The pending-operation dialog: masks, presses, text changes, questions and
// destruction, from the user-interface thread and from a second thread.
#include "dialogs/CPendingDlgThr.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "platform/qtlayer/AtRest.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "tests/support/LabelText.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

using zq::win::dlgItem;

namespace {

// Drives CPendingDlgThr through its real Qt widgets and compares what the window shows with what
// its methods return. Helpers fetch the child controls by number and fold their state into bit
// masks, so a window can be compared directly with the masks given to the constructor, SetText or
// Wait. A handler queued with a zero timer runs once events are served, which lets a test act in
// the middle of a blocking Wait or a polling IsPressed. The last two tests call from a second
// thread while the main thread keeps pumping events.
class PendingDialogTest : public ::testing::Test {
protected:
    // Widgets cannot be created without a QApplication, so one must exist before a test body
    // builds its dialog.
    void SetUp() override { zq::test::ensureApplication(); }
};

// The cast gives null for an unknown number or a control of another class. Callers use the result
// unchecked, so pass one of the dialog's push buttons.
QPushButton* button(QWidget* dlg, int id) { return qobject_cast<QPushButton*>(dlgItem(dlg, id)); }
QString shownText(QWidget* dlg) { return qobject_cast<QLabel*>(dlgItem(dlg, 10000))->text(); }

// "shown/enabled" of OK, Cancel, Retry, Continue and the check box, as bits.
int visibleMask(QWidget* dlg)
{
    // isVisibleTo asks whether the control would show if the dialog did, so the result does not
    // hang on the dialog's own visibility. Bits do not equal control numbers throughout: Retry is
    // number 4 and bit 4, but Continue is number 5 and bit 8.
    int m = 0;
    if (button(dlg, 1)->isVisibleTo(dlg)) m |= 1;
    if (button(dlg, 2)->isVisibleTo(dlg)) m |= 2;
    if (button(dlg, 4)->isVisibleTo(dlg)) m |= 4;
    if (button(dlg, 5)->isVisibleTo(dlg)) m |= 8;
    if (dlgItem(dlg, 10001)->isVisibleTo(dlg)) m |= 16;
    return m;
}
int enabledMask(QWidget* dlg)
{
    // Same bits as visibleMask. Qt counts a child of a disabled parent as disabled, so a disabled
    // dialog would give 0 here.
    int m = 0;
    if (button(dlg, 1)->isEnabled()) m |= 1;
    if (button(dlg, 2)->isEnabled()) m |= 2;
    if (button(dlg, 4)->isEnabled()) m |= 4;
    if (button(dlg, 5)->isEnabled()) m |= 8;
    if (dlgItem(dlg, 10001)->isEnabled()) m |= 16;
    return m;
}

} // namespace

TEST_F(PendingDialogTest, ShowsTheMasksTextAndCaption)
{
    struct Case { int shown, enabled; const char* caption; const char* title; };
    // Shown 3 with enabled 2 is OK and Cancel with OK greyed; 31 shows the four buttons and the
    // check box, of which 5 enables OK and Retry; 2 with 0 shows a dead Cancel. A null and an
    // empty caption must both end in the default title.
    const Case cases[] = {{3, 2, nullptr, "Pending operation"}, {31, 5, "Deleting", "Deleting"}, {2, 0, "", "Pending operation"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The null pointer is turned into a null QString and "" into an empty one, so the two
        // cases stay distinct on their way in.
        CPendingDlgThr pending(c.shown, c.enabled, "1 / 3\r\nAcme", c.caption ? QString(c.caption) : QString());
        QWidget* dlg = pending.HWND();
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->windowTitle(), c.title);
        EXPECT_EQ(shownText(dlg), "1 / 3\r\nAcme");
        EXPECT_EQ(visibleMask(dlg), c.shown);
        EXPECT_EQ(enabledMask(dlg), c.enabled);
        // The object of the previous turn went with its scope, so the count stays 1 instead of
        // growing with the turns.
        EXPECT_EQ(CPendingDlgThr::OpenCount(), 1);
    }
    EXPECT_EQ(CPendingDlgThr::OpenCount(), 0) << "the destructor ends the window";
}

TEST_F(PendingDialogTest, TheLastPressCountsAndStaysUntilAWait)
{
    CPendingDlgThr pending(15, 15, "working");
    QWidget* dlg = pending.HWND();
    EXPECT_EQ(pending.IsPressed(0xF), 0);
    // One press is remembered, not a set: OK after Cancel replaces it, so asking for 2 gives 0 and
    // asking for 1 gives 1.
    button(dlg, 2)->click();
    button(dlg, 1)->click();
    EXPECT_EQ(pending.IsPressed(2), 0);
    EXPECT_EQ(pending.IsPressed(1), 1);
    EXPECT_EQ(pending.IsPressed(1), 1) << "asking does not clear";
    EXPECT_TRUE(dlg->isVisible()) << "a press does not close the window";
}

TEST_F(PendingDialogTest, EscapePressesCancel)
{
    CPendingDlgThr pending(3, 2);
    // QDialog answers the Escape key by calling reject(), so this stands in for the key. It must
    // be recorded as button 2 and leave the window open, where a plain QDialog would hide.
    qobject_cast<QDialog*>(pending.HWND())->reject();
    EXPECT_EQ(pending.IsPressed(3), 2);
    EXPECT_TRUE(pending.HWND()->isVisible());
}

TEST_F(PendingDialogTest, SetTextKeepsOrReplacesTheEnabledMask)
{
    CPendingDlgThr pending(3, 2, "a", "Deleting");
    QWidget* dlg = pending.HWND();
    // A mask of -1 means keep the stored one, so Cancel alone stays enabled.
    pending.SetText("b", QString(), -1);
    EXPECT_EQ(shownText(dlg), "b");
    EXPECT_EQ(enabledMask(dlg), 2);
    EXPECT_EQ(dlg->windowTitle(), "Deleting") << "a null caption keeps the title";
    pending.SetText("c", "Moving", 3);
    EXPECT_EQ(enabledMask(dlg), 3);
    EXPECT_EQ(dlg->windowTitle(), "Moving");
    // 0 is a real mask, unlike -1: it disables both buttons without hiding them.
    pending.SetText("d", QString(), 0);
    EXPECT_EQ(enabledMask(dlg), 0);
    EXPECT_EQ(visibleMask(dlg), 3) << "the shown mask never changes";
}

TEST_F(PendingDialogTest, WaitReturnsThePressAndRestoresTheStoredMask)
{
    CPendingDlgThr pending(3, 2, "working");
    QWidget* dlg = pending.HWND();
    button(dlg, 2)->click();  // an earlier press is forgotten by the question
    // The stored mask 2 leaves OK disabled, so this turns true only if Wait has put the question's
    // mask 3 in force before it serves events.
    bool okEnabledDuringWait = false;
    // Runs at the first events the wait's own loop handles.
    QTimer::singleShot(0, [&] {
        okEnabledDuringWait = button(dlg, 1)->isEnabled();
        // click() does nothing on a disabled button, so the press too depends on the question's
        // mask.
        button(dlg, 1)->click();
    });
    // Blocks here until the queued handler presses OK. Had the earlier Cancel press been kept, the
    // result would be 2.
    EXPECT_EQ(pending.Wait("Error\r\n\r\nContinue with next record ?", 3), 1);
    EXPECT_TRUE(okEnabledDuringWait);
    EXPECT_EQ(shownText(dlg), "Error\r\n\r\nContinue with next record ?");
    EXPECT_EQ(enabledMask(dlg), 3) << "the window keeps the question's mask until the next SetText";
    EXPECT_EQ(pending.IsPressed(3), 0) << "the wait clears the press";
    pending.SetText("next", QString(), -1);
    EXPECT_EQ(enabledMask(dlg), 2) << "the stored mask was restored";
}

// A record operation's window opens on a record's title; a refusal or an
// error of that record, however long, is then shown whole: the window grows
// (within the screen) until every line of it lies within the text's room.
TEST_F(PendingDialogTest, ALongTextIsShownWholeWithinTheScreen)
{
    const QString colleague = QStringLiteral("It is owned by the user STRANGER; you are neither its owner nor a member "
                                             "of its group.");
    const QString subtask = QStringLiteral("ERROR: Access denied. This task is the subtask of an occurrence of the "
                                           "recurrent task 1000012345 'Old daily check', which its deletion changes: "
                                           "You may not change this record. ")
                            + colleague;
    const QString own = QStringLiteral("ERROR: Access denied. You may not delete this record. ") + colleague;
    struct Case {
        const char* what;
        QString text;
        int enabled;
    };
    const Case cases[] = {
        {"the last record's refusals", subtask + "\r\n" + own, 2},
        {"a refusal with the question of the next record", subtask + "\r\n\r\nContinue with next record ?", 3},
        {"an error naming a long file", QStringLiteral("Attachment 'Quarterly_report_of_the_northern_sales_region_with_"
                                                       "all_appendices.pdf': File is too large. Maximum size is 4096 bytes"),
         2},
        {"an error of many lines", QStringLiteral("lock conflict on no wait transaction\r\ndeadlock\r\nupdate conflicts "
                                                  "with concurrent update\r\nconcurrent transaction number is 4711\r\n"
                                                  "At procedure 'ZQ_LINK_CHECK' line: 62, col: 3\r\n")
                                      + own,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened without text and then given a short title, so the window has to grow during the
        // wait and cannot start out large enough.
        CPendingDlgThr pending(3, 2);
        QWidget* dlg = pending.HWND();
        ASSERT_NE(dlg, nullptr);
        pending.SetText(QStringLiteral("'Old daily check'"), QStringLiteral("Removing from database"));
        auto* label = qobject_cast<QLabel*>(dlgItem(dlg, 10000));
        // Starts non-empty, so the check for an empty string below fails if the handler did not
        // run.
        QString cut = QStringLiteral("not looked at");
        QRect frame;
        // Looked at as the question shows, then answered.
        QTimer::singleShot(0, [&] {
            cut = zq::test::LabelTextCut(*label);
            // frameGeometry includes the title bar and borders, so the check against the screen
            // covers the whole window and not just its contents.
            frame = dlg->frameGeometry();
            // Cancel is enabled under both masks used here, 2 and 3, so one handler can end the
            // wait in each case.
            button(dlg, 2)->click();
        });
        EXPECT_EQ(pending.Wait(c.text, c.enabled, 0, QStringLiteral("'Old daily check'")), 2);
        EXPECT_EQ(shownText(dlg), c.text);
        EXPECT_TRUE(cut.isEmpty()) << cut.toStdString();
        EXPECT_TRUE(dlg->screen()->availableGeometry().contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << " x " << frame.height();
    }
}

TEST_F(PendingDialogTest, AnInstalledAnswerAnswersTheQuestionWithoutShowingIt)
{
    // Returns what the log entry holds after the question, or a null string if there is no such
    // entry. The first match wins, which is why each question carries its own record number.
    const auto loggedAnswer = [](const QString& question) {
        for (const s_LogEntry& e : zq::RootLog().GetEntries())
            if (e.source == QLatin1String("CPendingDlgThr::Wait") && e.text.startsWith(question))
                return e.text.mid(question.size());
        return QString();
    };
    struct Case { int answer; bool processWide; int code; const char* logged; };
    // Yes is mapped to the code of OK and No to that of Cancel, since the dialog has just these
    // two answers here. The last two cases give the answer through the process-wide setting
    // instead of a local object.
    const Case cases[] = {
        {IDOK, false, 1, " (answered OK)"},     {IDYES, false, 1, " (answered OK)"},
        {IDCANCEL, false, 2, " (answered Cancel)"}, {IDNO, false, 2, " (answered Cancel)"},
        {IDOK, true, 1, " (answered OK)"},      {IDCANCEL, true, 2, " (answered Cancel)"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // The increment comes after the trace, so trace 0 belongs to "Record 1" and trace 5 to
        // "Record 6".
        const QString question = QStringLiteral("Record %1 failed\r\n\r\nContinue with next record ?").arg(++n);
        CPendingDlgThr pending(3, 2, "working");
        QWidget* dlg = pending.HWND();
        // Optional, so that the answering object exists just in the turns without a process-wide
        // answer and is gone before the next turn.
        std::optional<zq::MessageAnswerer> answers;
        if (c.processWide)
            zq::SetProcessAnswer(c.answer);
        else
            answers.emplace(c.answer);
        EXPECT_EQ(pending.Wait(question, 3), c.code);
        // Taken back straight after the wait and ahead of the ASSERT below, which could leave the
        // test early and let the setting reach later tests.
        zq::SetProcessAnswer(0);
        EXPECT_EQ(shownText(dlg), "working") << "the question was not shown";
        // Still the stored mask 2, not the question's 3: an answered question must leave the
        // window untouched.
        EXPECT_EQ(enabledMask(dlg), 2);
        EXPECT_EQ(loggedAnswer(question), QString::fromLatin1(c.logged));
        if (answers) {
            ASSERT_EQ(answers->Count(), 1);
            EXPECT_EQ(answers->LastText(), question);
        }
    }
}

TEST_F(PendingDialogTest, DestroyTwiceAndCallsWithoutAWindow)
{
    CPendingDlgThr pending(3, 3);
    // The copy refers to the same window, so ending it through one object must be seen by the
    // other.
    CPendingDlgThr copy = pending;
    pending.Destroy();
    pending.Destroy();
    EXPECT_EQ(pending.HWND(), nullptr);
    // Without a window nobody can press a button, so Wait returns at once with the code of Cancel,
    // while IsPressed reports no press.
    EXPECT_EQ(pending.Wait("q", 3), 2);
    EXPECT_EQ(pending.IsPressed(3), 0);
    pending.SetText("nothing happens");
    EXPECT_EQ(CPendingDlgThr::OpenCount(), 0);
    EXPECT_EQ(copy.HWND(), nullptr) << "a copy sees the window gone";
    EXPECT_EQ(copy.Wait("q", 3), 2);
}

// Serving the window while polling handles events; one of them may end the
// window the caller polls (a list that finished meanwhile).
TEST_F(PendingDialogTest, APollWhoseServingEndsTheWindowAnswersNoPress)
{
    CPendingDlgThr pending(3, 3);
    // Queued now, but run when IsPressed serves events, so the window ends inside the poll on the
    // next line.
    QTimer::singleShot(0, [&] { pending.Destroy(); });
    EXPECT_EQ(pending.IsPressed(3), 0);
    EXPECT_EQ(pending.HWND(), nullptr);
    EXPECT_EQ(CPendingDlgThr::OpenCount(), 0);
}

// While the window is served the caller's work waits on the stack: the
// program is not at rest, also once an event served has ended the window,
// and what waits for rest (a window's close) goes after the poll.
TEST_F(PendingDialogTest, ServingTheWindowIsNoRestAlsoOnceItHasEnded)
{
    CPendingDlgThr pending(3, 3);
    QObject owner;
    bool polling = true;
    // Starts at the value that would fail the test, so a handler that did not run cannot pass for
    // success.
    bool restWhileServed = true;
    bool ranUnderThePoll = false;
    bool ran = false;
    QTimer::singleShot(0, [&] {
        pending.Destroy();
        // Read inside the poll just after the window has ended, the moment at which the caller's
        // frame is still on the stack.
        restWhileServed = zq::win::AtRest();
        zq::win::WhenAtRest(&owner, [&] {
            // Copies the flag at the time of the call: true would mean the callback ran before
            // IsPressed returned.
            ranUnderThePoll = polling;
            ran = true;
        });
    });
    EXPECT_EQ(pending.IsPressed(3), 0);
    polling = false;
    EXPECT_EQ(CPendingDlgThr::OpenCount(), 0) << "the event ending the window was not served";
    EXPECT_FALSE(restWhileServed);
    EXPECT_TRUE(zq::test::WaitFor([&] { return ran; }));
    EXPECT_FALSE(ranUnderThePoll);
}

TEST_F(PendingDialogTest, ASecondThreadDrivesTheDialogWithoutTouchingWidgets)
{
    // Set by the worker after each step; the main thread pumps events until it sees the stage it
    // needs, which keeps the two in order.
    std::atomic<int> stage{0};
    std::atomic<int> waitResult{-1};
    std::atomic<int> pressedSeen{-1};
    QWidget* dlg = nullptr;

    std::thread worker([&] {
        CPendingDlgThr pending(3, 2, "start", "Import");
        EXPECT_EQ(pending.HWND(), nullptr) << "no window handle off the user-interface thread";
        stage = 1;
        // The main thread checks just the last text, "5 / 5", because the ones before it may be
        // replaced before it looks.
        for (int i = 1; i <= 5; ++i)
            pending.SetText(QString("%1 / 5").arg(i), QString(), -1);
        stage = 2;
        // A press that does not arrive ends as a failed check after ten seconds instead of an
        // endless loop.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pending.IsPressed(2) == 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5)); // the pace of looking
        // Asking does not clear the press, so the wider mask 3 still finds Cancel and gives 2.
        pressedSeen = pending.IsPressed(3);
        stage = 3;
        // Mask 1 enables OK alone, although the stored mask 2 enables Cancel alone.
        waitResult = pending.Wait("Continue?", 1);
        stage = 4;
        pending.Destroy();
        stage = 5;
    });

    // Compares with >= because the worker may already be past the stage by the time it is looked
    // at.
    auto pumpUntil = [&](int s) { return zq::test::WaitFor([&] { return stage >= s; }); };
    ASSERT_TRUE(pumpUntil(1));
    // The worker gets no window handle to pass on, so the window is looked up by its title.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Import")
            dlg = w;
    ASSERT_NE(dlg, nullptr);
    // The window must belong to the application's thread although the worker asked for it, as Qt
    // allows widgets on that thread only.
    EXPECT_EQ(dlg->thread(), QApplication::instance()->thread());
    ASSERT_TRUE(pumpUntil(2));
    EXPECT_TRUE(zq::test::WaitFor([&] { return shownText(dlg) == "5 / 5"; })) << shownText(dlg).toStdString();
    button(dlg, 2)->click();
    ASSERT_TRUE(pumpUntil(3));
    EXPECT_EQ(pressedSeen, 2);
    // Stage 3 is set before Wait is called, so the question may not be up yet and has to be waited
    // for.
    EXPECT_TRUE(zq::test::WaitFor([&] { return shownText(dlg) == "Continue?"; })) << shownText(dlg).toStdString();
    EXPECT_EQ(enabledMask(dlg), 1);
    button(dlg, 1)->click();
    ASSERT_TRUE(pumpUntil(4));
    EXPECT_EQ(waitResult, 1);
    ASSERT_TRUE(pumpUntil(5));
    worker.join();
    EXPECT_EQ(CPendingDlgThr::OpenCount(), 0);
}

TEST_F(PendingDialogTest, AWorkerWaitEndsWhenTheWindowIsDestroyed)
{
    CPendingDlgThr pending(3, 3);
    // -1 is no button code, so it marks a wait that has not returned.
    std::atomic<int> result{-1};
    QWidget* dlg = pending.HWND();
    // The worker's own handle; it lives on past the wait (a handle that goes
    // ends the window).
    CPendingDlgThr copy = pending;
    std::thread worker([&] { result = copy.Wait("q", 3); });
    // The question shows: the worker waits.
    EXPECT_TRUE(zq::test::WaitFor([&] { return shownText(dlg) == "q"; }));
    // Ends the window through the other handle; the worker's Wait must come back by itself, with
    // the code of Cancel, or the join below would hang.
    pending.Destroy();
    EXPECT_TRUE(zq::test::WaitFor([&] { return result != -1; }));
    worker.join();
    EXPECT_EQ(result, 2);
}
