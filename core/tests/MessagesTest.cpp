// Tests of AppMessageBox (modes, answer mode, worker threads), the framework
// exception and the debug trace.
#include "core/AppMessageBox.h"
#include "core/BoxPlacement.h"
#include "core/CAppLog.h"
#include "core/CDebugTrace.h"
#include "core/CZQException.h"
#include "core/CurrentException.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

// Puts the message output back into its default mode after each test.
class Messages : public ::testing::Test
{
protected:
    // The mode, collector, callback and process answer are set through free functions and outlive
    // a test, so one left set would change the next test's result. The collector points at a local
    // string of the test and the callback captures a local list by reference. Both locals are gone
    // when this runs, so both links have to be cut before another message is raised.
    void TearDown() override
    {
        zq::SetMessageMode(zq::MessageShow);
        zq::SetMessageCollector(nullptr);
        zq::SetMessageCallback({});
        zq::SetProcessAnswer(0);
    }
};

// None of the modes tried here opens a box. Dropping, collecting and calling back all return 0,
// which is no button's answer, and a mode number that isn't known returns -1.
TEST_F(Messages, ModesDropCollectAndCall)
{
    zq::SetMessageMode(zq::MessageDrop);
    EXPECT_EQ(AppMessageBox(QStringLiteral("dropped"), MB_YESNO), 0);

    QString collected;
    zq::SetMessageCollector(&collected);
    zq::SetMessageMode(zq::MessageCollect);
    EXPECT_EQ(AppMessageBox(QStringLiteral("first"), MB_OK, 1), 0);
    EXPECT_EQ(AppMessageBox(QStringLiteral("second"), MB_OK, 0), 0);
    // The line break goes between messages only, so two messages give one "\r\n" and none at the
    // end.
    EXPECT_EQ(collected, QStringLiteral("first\r\nsecond"));

    QStringList called;
    // The style is appended as a number, so a message "cb" with MB_OKCANCEL, which is 1, is
    // recorded as "cb1".
    zq::SetMessageCallback([&called](const QString& text, unsigned style, unsigned) {
        called << text + QString::number(style);
    });
    zq::SetMessageMode(zq::MessageCallback);
    EXPECT_EQ(AppMessageBox(QStringLiteral("cb"), MB_OKCANCEL), 0);
    EXPECT_EQ(called, QStringList{QStringLiteral("cb1")});

    zq::SetMessageMode(9);
    EXPECT_EQ(AppMessageBox(QStringLiteral("unknown mode")), -1);
}

// Answerers nest: the innermost living one answers and records, and the end of its scope hands
// over to the outer one. The outer one therefore counts "Delete?" and "Again?" but not "Really?".
TEST_F(Messages, AnswererRecordsAndAnswers)
{
    zq::MessageAnswerer outer(IDNO);
    EXPECT_EQ(AppMessageBox(QStringLiteral("Delete?"), MB_YESNO | MB_ICONQUESTION), IDNO);
    {
        zq::MessageAnswerer inner(IDYES);
        EXPECT_EQ(AppMessageBox(QStringLiteral("Really?"), MB_YESNO), IDYES);
        ASSERT_EQ(inner.Count(), 1);
        EXPECT_EQ(inner.Messages()[0].style, MB_YESNO);
    }
    EXPECT_EQ(AppMessageBox(QStringLiteral("Again?"), MB_YESNO), IDNO);
    ASSERT_EQ(outer.Count(), 2);
    EXPECT_EQ(outer.Messages()[1].text, QStringLiteral("Again?"));

    // A worker's message gets its answer straight from the answerer. The join comes before the
    // count is read, so the record is complete by then.
    std::thread worker([] { EXPECT_EQ(AppMessageBox(QStringLiteral("from worker"), MB_YESNO), IDNO); });
    worker.join();
    ASSERT_EQ(outer.Count(), 3);
    EXPECT_TRUE(outer.Messages()[2].fromWorkerThread);
}

// The word is matched without regard to case, as "YES" shows. An unknown word makes the install
// return false, and no message is raised for that row because no answer would be set for it.
TEST_F(Messages, EnvironmentAnswer)
{
    const struct { const char* value; bool ok; int answer; } cases[] = {
        {"ok", true, IDOK}, {"cancel", true, IDCANCEL}, {"YES", true, IDYES}, {"no", true, IDNO}, {"maybe", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Without this reset the answer of the row before could still be in force and hide an
        // install that did nothing.
        zq::SetProcessAnswer(0);
        ::setenv("ZQDESK_ANSWER", c.value, 1);
        EXPECT_EQ(zq::InstallAnswerFromEnvironment(), c.ok);
        if (c.ok) {
            EXPECT_EQ(AppMessageBox(QStringLiteral("Continue?"), MB_YESNOCANCEL), c.answer);
        }
    }
    ::unsetenv("ZQDESK_ANSWER");
}

// The default is the button that declines: Cancel where there is one, else No, and OK only when it
// is the sole button. Icon bits in the style don't change the choice.
TEST_F(Messages, DefaultAnswers)
{
    EXPECT_EQ(zq::DefaultAnswer(MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(zq::DefaultAnswer(MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(zq::DefaultAnswer(MB_YESNO), IDNO);
    EXPECT_EQ(zq::DefaultAnswer(MB_YESNOCANCEL), IDCANCEL);
}

// Eight messages from a worker each return the default answer at once, five of them wait for the
// user-interface thread and three are not queued. Processing events then shows the five in the
// order they were raised.
TEST_F(Messages, WorkerMessagesArePostedAndNeverBlock)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // The application makes this thread the user-interface thread and delivers the posted
    // messages. It keeps references to argc and argv, so both must live as long as it does.
    QApplication app(argc, argv);
    std::thread worker([] {
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(AppMessageBox(QStringLiteral("refresh failed %1").arg(i), MB_OKCANCEL), IDCANCEL);
    });
    worker.join(); // returned at once although nobody answered
    EXPECT_EQ(zq::PendingPostedMessages(), 5) << "the rest went to the log";

    // The answerer has to come after the worker has ended, or it would answer the worker directly
    // and nothing would be posted. It has to come before the events are processed, or the posted
    // messages would meet no answerer.
    zq::MessageAnswerer answers(IDOK);
    QApplication::processEvents();
    EXPECT_EQ(zq::PendingPostedMessages(), 0);
    ASSERT_EQ(answers.Count(), 5);
    EXPECT_EQ(answers.Messages()[0].text, QStringLiteral("refresh failed 0"));
    EXPECT_FALSE(answers.Messages()[0].fromWorkerThread) << "shown on the user-interface thread";
}

// A question's box goes beside what it is about: below, above, right, left,
// wherever the screen has room first; else over the edge with more room.
TEST(BoxPlacement, TheBoxLeavesTheFormInSightWhereTheScreenHasRoom)
{
    // The gap to the form is 8 pixels and the box is centred along the form's side. For the first
    // row the form spans x 500 to 1099, middle 799, less half the box gives 649; it ends before y
    // 600, so the box starts at 608. The row at x 1500 would start at 1399 and is moved to 1300,
    // the last place where 300 pixels fit.
    const QRect screen(0, 0, 1600, 1000);
    const QSize box(300, 100);
    const struct {
        const char* name;
        QRect form;
        std::optional<QPoint> at;
    } cases[] = {
        {"below", QRect(500, 100, 600, 500), QPoint(649, 608)},
        {"above, at the screen's foot", QRect(500, 400, 600, 560), QPoint(649, 292)},
        {"right, the screen's height taken", QRect(0, 0, 900, 1000), QPoint(908, 449)},
        {"left", QRect(700, 0, 900, 1000), QPoint(392, 449)},
        {"moved inside the screen", QRect(1500, 100, 100, 100), QPoint(1300, 208)},
        {"no room: over the foot of the form", QRect(0, 50, 1600, 900), QPoint(649, 900)},
        {"no room: over its top", QRect(0, 100, 1600, 900), QPoint(649, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QPoint> at = zq::PlaceBeside(box, c.form, screen);
        // This has to stop the test before the two values are dereferenced below.
        ASSERT_EQ(at.has_value(), c.at.has_value());
        EXPECT_EQ(*at, *c.at);
        EXPECT_TRUE(screen.contains(QRect(*at, box)));
    }
    EXPECT_FALSE(zq::PlaceBeside(QSize(1700, 100), QRect(0, 0, 10, 10), screen).has_value()) << "larger than the screen";
}

TEST(CZQException, CarriesItsMessage)
{
    try {
        ThrowAppException(QStringLiteral("Icons couldn't be loaded"));
        FAIL();
    } catch (const CException& e) {
        char16_t buffer[64];
        EXPECT_TRUE(e.GetErrorMessage(buffer, 64));
        EXPECT_EQ(QString::fromUtf16(buffer), QStringLiteral("Icons couldn't be loaded"));
        // Room for five characters and the terminator: a message that is too long is cut, still
        // ended with a zero, and still reported as success.
        char16_t small[6];
        EXPECT_TRUE(e.GetErrorMessage(small, 6));
        EXPECT_EQ(QString::fromUtf16(small), QStringLiteral("Icons"));
        EXPECT_STREQ(e.what(), "Icons couldn't be loaded");
        // The answerer takes the message that ReportError raises, so no box opens, and its answer
        // comes back as the return value.
        zq::MessageAnswerer answers(IDOK);
        EXPECT_EQ(e.ReportError(), IDOK);
        EXPECT_EQ(answers.LastText(), QStringLiteral("Icons couldn't be loaded"));
    }
    EXPECT_TRUE(CZQException().GetMessage().isEmpty());
}

// The trace is given the address of the log, so the log is declared first: it is then built before
// the trace and destroyed after it. The fixed time makes the logged lines comparable as whole
// texts.
class Trace : public ::testing::Test
{
protected:
    QStringList Logged() const
    {
        QStringList out;
        for (const auto& e : log.GetEntries())
            out << e.text;
        return out;
    }
    CAppLog log;
    CDebugTrace trace {&log};
    const CTimestamp when {2026, 3, 5, 7, 8, 9};
};

// The entries form a ring of 100 slots. The 101st lands in slot 0 and moves the index to 1, and
// the dump logs just the entries below the index, so one line appears and the older 99 don't.
TEST_F(Trace, WrapsAfterAHundredEntries)
{
    trace.SetMode(1);
    for (int i = 1; i <= 101; ++i)
        trace.Add(when, QStringLiteral("file.cpp"), i, QStringLiteral("t"), QString());
    EXPECT_EQ(trace.GetIndex(), 1);
    EXPECT_EQ(trace.GetEntry(0).line, 101);
    trace.DumpEntries();
    EXPECT_EQ(Logged(), QStringList{QStringLiteral("DEBUG 05.03.2026 07:08:09: file.cpp, 101, t")});
}

// An unknown mode ends as mode 0, in which Add stores nothing, and Pop on an empty trace leaves
// the index at 0.
TEST_F(Trace, ModesPopAndDump)
{
    trace.SetMode(5);
    EXPECT_EQ(trace.GetMode(), 0);
    trace.Pop();
    EXPECT_EQ(trace.GetIndex(), 0);
    trace.Add(when, QStringLiteral("ignored"), 1, QString(), QString());
    EXPECT_EQ(trace.GetIndex(), 0);

    trace.SetMode(2);
    trace.AddSource(when, "main.cpp", 42, "Connect", QStringLiteral("extra"));
    trace.Add(when, QStringLiteral("w"), 3, QString(), QString());
    trace.DumpEntries();
    trace.Dump();
    // Empty texts leave out their part along with its comma or brackets: the second entry is just
    // "w, 3".
    EXPECT_EQ(Logged(), (QStringList{QStringLiteral("DEBUG 05.03.2026 07:08:09: main.cpp, 42, Connect (extra)"),
                                     QStringLiteral("DEBUG 05.03.2026 07:08:09: w, 3"),
                                     QStringLiteral("DEBUG: ----------------------------------"),
                                     QStringLiteral("DEBUG: mode 2")}));
    // Counting starts from 0 again here, since two entries and one Pop end at index 1.
    trace.SetMode(1);
    trace.Add(when, QStringLiteral("a"), 1, QString(), QString());
    trace.Add(when, QStringLiteral("b"), 2, QString(), QString());
    trace.Pop();
    EXPECT_EQ(trace.GetIndex(), 1);
}

} // namespace

namespace {

// What the describer makes of each kind of exception: a framework
// exception's message, any other exception's what() read as UTF-8, the
// fallback for one without text; the logging form logs the same text.
TEST(CurrentException, EveryKindOfExceptionIsDescribedOneWay)
{
    // The exception is raised by a function because it must be the one in flight when the
    // describer runs.
    struct Case {
        const char* name;
        std::function<void()> raise;
        QString expected;
    };
    const Case cases[] = {
        {"CZQException", [] { throw CZQException(QStringLiteral("Zürich refused")); }, QStringLiteral("Zürich refused")},
        {"UTF-8 what()", [] { throw std::runtime_error("Zürich 東京"); }, QStringLiteral("Zürich 東京")},
        {"bad_alloc", [] { throw std::bad_alloc(); }, QString::fromUtf8(std::bad_alloc().what())},
        {"empty message", [] { throw CUserException(); }, QStringLiteral("fallback")},
        {"no std::exception", [] { throw 42; }, QStringLiteral("fallback")},
    };
    CAppLog log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.raise();
        } catch (...) {
            // Both calls run in the same handler, so describing must leave the exception current
            // for the logging call after it.
            EXPECT_EQ(zq::DescribeCurrentException(QStringLiteral("fallback")), c.expected);
            EXPECT_EQ(zq::LogCurrentException(QStringLiteral("Source"), LogLevel::Error, log, QStringLiteral("fallback")), c.expected);
        }
        // The log is shared by all rows and grows, so the last entry is the one of this row.
        const auto entries = log.GetEntries();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.back().text, c.expected);
        EXPECT_EQ(entries.back().source, QStringLiteral("Source"));
        EXPECT_EQ(entries.back().level, LogLevel::Error);
    }
    // Outside a handler there is nothing to describe.
    EXPECT_EQ(zq::DescribeCurrentException(QStringLiteral("none")), QStringLiteral("none"));
}

} // namespace
