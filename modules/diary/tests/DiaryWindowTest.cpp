// The diary window on the module test host: opened as the host opens views,
// its day timetable, month view, day grid with named filters and the width
// of its right column, driven with keys and clicks.
#include "DiaryTestSupport.h"

#include "tests/support/PixelCount.h"

#include "modules/diary/CDiaryFilterDlg.h"
#include "modules/diary/CDiaryFilterList.h"
#include "modules/diary/DayLayout.h"
#include "modules/diary/MonthLayout.h"

#include "core/CIniFile.h"
#include "platform/qtlayer/CommandRouting.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/frames/CSplitFrame.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/SplitterColumns.h"
#include "ui/grid/CExtGrid.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>

#include <map>

namespace zq::diary::test {
namespace {

// The view's number. The layout section "VIEW-43000", which WriteLayout and StoredWidth spell out
// as text, carries the same number, so the three must change together.
constexpr int FrameView = 43000;
// The month tests depend on this date through fixed cell positions. March 2024 starts on a Friday,
// so with weeks from Monday the first row begins on 26 February, cell (1, 1) is 5 March and cell
// (5, 6) is 7 April.
const QDate Day(2024, 3, 12);  // a Tuesday

CTimestamp At(QDate d, int hour = 0, int minute = 0) { return CTimestamp(d.year(), d.month(), d.day(), hour, minute); }

// Fixture for tests that drive the real window. A test stores its records, writes the layout file
// and sets options first, then calls Open, which fills the pointers the other helpers use. Records
// are stored for m_me because the filters carry DIARY_ME, which selects the logged-in user's own
// items.
class DiaryWindow : public DiaryHost
{
protected:
    void SetUp() override
    {
        DiaryHost::SetUp();
        CurrentUserAccount(&m_me, &m_meRID);
        ASSERT_GT(m_me, 0);
    }
    // Deleting through the QPointer leaves m_window null, so a second call does nothing. The plain
    // pointers m_frame, m_calendar and m_combo belong to the deleted window and are valid again
    // only after the next Open.
    void CloseWindow() { delete m_window.data(); }

    // The layout file: the named filters (of the logged-in user) and the
    // right column's width.
    static constexpr int NoWidth = -100000;
    // Each part is written only when it is given: an empty list leaves the filter section alone,
    // and NoWidth leaves the width key alone. NoWidth lies far outside the values under test
    // because 0 and -40 are themselves stored as widths.
    void WriteLayout(const QStringList& filterLines, int splitWidth = NoWidth)
    {
        CIniFile ini(Host().GuiIni());
        if (!filterLines.isEmpty()) {
            CExtStringArray lines;
            for (const QString& l : filterLines)
                lines.push_back(l);
            ASSERT_TRUE(ini.WriteSection(QStringLiteral("DIARY_FILTER"), lines));
        }
        if (splitWidth != NoWidth) {
            ASSERT_TRUE(ini.WriteInt(QStringLiteral("DIARY_SPLIT_WIDTH"), splitWidth, QStringLiteral("VIEW-43000")));
        }
    }
    int StoredWidth()
    {
        return CIniFile(Host().GuiIni()).GetInt(QStringLiteral("DIARY_SPLIT_WIDTH"), QStringLiteral("VIEW-43000"));
    }
    void LightBackground()
    {
        const QVariant light(0xE8FFFF);
        Host().Services()->SetOption(u"diarycolorbkg", &light);
    }
    // The part of a filter line after its key. The caller puts the key in front, giving "1=Mine=;"
    // and then the flags as a decimal number.
    static QString Mine() { return QStringLiteral("Mine=;%1").arg(AllKinds | DIARY_ME); }

    // Opens the window and returns once the day view exists. Each call looks its controls up
    // again, so a test may close the window and open it a second time to see what was kept.
    void Open()
    {
        QWidget* opened = Host().OpenView(FrameView);
        ASSERT_TRUE(opened) << "the diary window opens";
        // The window the host opened (a frame of its own, or its MDI child).
        m_window = opened;
        // A fixed size gives the pixel probes and the column widths the same room on each run; the
        // widest column tested is 420 pixels.
        m_window->resize(1100, 760);
        m_window->show();
        QWidget* top = m_window->window();
        top->activateWindow();
        QApplication::setActiveWindow(top);
        // Qt gives a widget the keyboard focus only while its window is active, so the keys sent
        // later depend on this wait. The activation goes to the top-level window because the view
        // may be a child inside another one.
        ASSERT_TRUE(zq::test::WaitFor([&] { return top->isActiveWindow(); }));
        m_frame = m_window->findChild<QWidget*>(QStringLiteral("DiaryDayFrame"));
        ASSERT_TRUE(m_frame);
        m_calendar = m_window->findChild<QCalendarWidget*>();
        m_combo = qobject_cast<QComboBox*>(zq::win::dlgItem(m_window, 10095));
        ASSERT_TRUE(m_calendar && m_combo);
        // LayoutText calls a method on the day view without a null check, so the view has to be
        // there before a test goes on.
        ASSERT_TRUE(zq::test::WaitFor([&] { return DayView() != nullptr; }));
    }
    // The views are looked up on each call and not stored, because switching pages changes which
    // of them exist: the month view is missing while the day is shown.
    QWidget* DayView() const { return m_window->findChild<QWidget*>(QStringLiteral("DiaryDayView")); }
    QWidget* MonthView() const { return m_window->findChild<QWidget*>(QStringLiteral("DiaryMonthView")); }
    QWidget* Grid() const { return m_window->findChild<QWidget*>(QStringLiteral("DiaryDayGrid")); }
    // Asks the view through Qt's meta-object, so its class need not be known here. Each item reads
    // "rID:column:first row-last row", items are joined by ";", and an empty day gives an empty
    // string.
    QString LayoutText() const
    {
        QString text;
        QMetaObject::invokeMethod(DayView(), "LayoutText", Q_RETURN_ARG(QString, text));
        return text;
    }
    // Handles the events already queued by the change of date. Loading may still finish later, so
    // callers that depend on the new contents also use WaitFor.
    void SelectDay(QDate d)
    {
        m_calendar->setSelectedDate(d);
        QCoreApplication::processEvents();
    }
    // The opened window may be the split frame itself or may contain it, so both are tried. The
    // result is false when there is no frame or the frame does not take the command.
    bool RouteCommand(unsigned id)
    {
        auto* frame = qobject_cast<CSplitFrame*>(m_window.data());
        if (!frame)
            frame = m_window->findChild<CSplitFrame*>();
        return frame && frame->RouteCommand(id);
    }
    // Queued events run after the key, so a check that follows sees its direct effects. Effects
    // that arrive later still need WaitFor.
    static void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        w->setFocus();
        QTest::keyClick(w, key, modifiers);
        QCoreApplication::processEvents();
    }

    std::int64_t m_me = 0, m_meRID = 0;
    QPointer<QWidget> m_window;
    QWidget* m_frame = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QComboBox* m_combo = nullptr;
};

TEST_F(DiaryWindow, TheDayTimetablePlacesOverlapsAndMovesWithTheKeys)
{
    const std::int64_t a = StoreTask(QStringLiteral("A"), At(Day, 9), 60, m_me);
    const std::int64_t b = StoreTask(QStringLiteral("B"), At(Day, 9, 30), 90, m_me);
    const std::int64_t c = StoreTask(QStringLiteral("C"), At(Day, 12, 30), 60, m_me);
    WriteLayout({QStringLiteral("1=") + Mine(), QStringLiteral("DEFAULT=1")});
    Open();
    SelectDay(Day);
    // One row stands for one hour, and the row in which an item ends is included. A runs 9:00 to
    // 10:00 and takes rows 9-10; B, 9:30 to 11:00, overlaps it and moves to column 1 with rows
    // 9-11; C, 12:30 to 13:30, meets neither and is back in column 0.
    const QString expected = QStringLiteral("%1:0:9-10;%2:1:9-11;%3:0:12-13").arg(a).arg(b).arg(c);
    ASSERT_TRUE(zq::test::WaitFor([&] { return LayoutText() == expected; })) << LayoutText().toStdString();
    QWidget* day = DayView();
    EXPECT_EQ(day->property("columns").toInt(), 2);
    EXPECT_EQ(day->property("rows").toInt(), 24);
    zq::test::Screenshot(m_window, QStringLiteral("diary-day"));

    // Up at row 0: the previous day at its last row; Down there: back at row 0.
    ASSERT_EQ(day->property("currentRow").toInt(), 0);
    Key(day, Qt::Key_Up);
    ASSERT_TRUE(zq::test::WaitFor([&] { return m_calendar->selectedDate() == Day.addDays(-1); }));
    EXPECT_EQ(day->property("currentRow").toInt(), 23);
    EXPECT_TRUE(zq::test::WaitFor([&] { return LayoutText().isEmpty(); })) << "the day before is empty";
    Key(day, Qt::Key_Down);
    ASSERT_TRUE(zq::test::WaitFor([&] { return m_calendar->selectedDate() == Day; }));
    EXPECT_EQ(day->property("currentRow").toInt(), 0);
    // Down from row 9 (item A) skips the rows of A.
    for (int i = 0; i < 9; ++i)
        Key(day, Qt::Key_Down);
    // Rows 0 to 8 are empty, so nine presses move one row each.
    EXPECT_EQ(day->property("currentRow").toInt(), 9);
    Key(day, Qt::Key_Down);
    EXPECT_EQ(day->property("currentRow").toInt(), 11);
    // Enter opens the item under the selection (row 9 holds A): its record window.
    Key(day, Qt::Key_Up);
    // Row 10 is the last row of A, so Enter below still opens A although the selection is not on
    // its first row.
    ASSERT_EQ(day->property("currentRow").toInt(), 10);
    // Counts the visible record windows. The test compares with the count taken before Enter, so
    // windows that were already open do not matter.
    const auto recordWindows = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<CRecordSplitFrame*>(w) && w->isVisible() ? 1 : 0;
        return n;
    };
    const int before = recordWindows();
    Key(day, Qt::Key_Return);
    EXPECT_TRUE(zq::test::WaitFor([&] { return recordWindows() == before + 1; }));
    // Right and Left stay within the columns.
    for (int i = 0; i < 3; ++i)
        Key(day, Qt::Key_Right);
    // There are two columns, 0 and 1, so three presses of Right stop at 1.
    EXPECT_EQ(day->property("currentColumn").toInt(), 1);
    Key(day, Qt::Key_Left);
    EXPECT_EQ(day->property("currentColumn").toInt(), 0);
    // Page Down / Up and the wheel move the day.
    Key(day, Qt::Key_PageDown);
    EXPECT_TRUE(zq::test::WaitFor([&] { return m_calendar->selectedDate() == Day.addDays(1); }));
    Key(day, Qt::Key_PageUp);
    EXPECT_TRUE(zq::test::WaitFor([&] { return m_calendar->selectedDate() == Day; }));
    // An angle delta of -120 is one notch of the wheel towards the user, which moves one day
    // forward.
    QWheelEvent back(QPointF(200, 200), day->mapToGlobal(QPointF(200, 200)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(day, &back);
    EXPECT_TRUE(zq::test::WaitFor([&] { return m_calendar->selectedDate() == Day.addDays(1); }));

    // The background option as the preference page stores it: used at the next refresh.
    const QVariant green(0x00FF00);
    Host().Services()->SetOption(u"diarycolorbkg", &green);
    // A point in the last row near the right edge. The day shown by now is the one after Day,
    // which has no items, so the pixel there is plain background.
    const QPoint empty(day->width() - 10, day->height() - 6);
    // grab() renders the view afresh, so the old colour here shows that the view keeps its own
    // copy of the colour until the refresh command, and not merely that a repaint is due.
    EXPECT_NE(day->grab().toImage().pixelColor(empty), QColor(0, 255, 0));
    ASSERT_TRUE(RouteCommand(zq::frames::CmdRefresh));
    EXPECT_EQ(day->grab().toImage().pixelColor(empty), QColor(0, 255, 0));
}

// Opening the diary reads the day once and the month once (the grid's word
// that it has its day does not make the day page read it again); the
// window's key table sends Alt+Left and Alt+Right along its route.
TEST_F(DiaryWindow, OpeningReadsTheDayOnceAndTheKeysSendTheirCommands)
{
    WriteLayout({QStringLiteral("1=") + Mine(), QStringLiteral("DEFAULT=1")});
    Facade().m_database.logStatements = true;
    // The log already holds earlier entries, so the count below starts from this position.
    const std::size_t before = Host().LogTexts().size();
    Open();
    QCoreApplication::sendPostedEvents();  // what the grid posted to the frame
    Facade().m_database.logStatements = false;
    const std::vector<QString> log = Host().LogTexts();
    // Counted by the full statement text: reads of the day and of the month are separate keys,
    // while reading the same range twice raises one key's count to 2.
    std::map<QString, int> reads;
    for (std::size_t i = before; i < log.size(); ++i)
        if (log[i].contains(QStringLiteral("t.REMIND_DATE >= '")))
            ++reads[log[i]];
    // Without this lower bound the loop below would pass on an empty map, when nothing was logged
    // at all.
    EXPECT_GE(reads.size(), 2u) << "the day and the month";
    for (const auto& [sql, times] : reads)
        EXPECT_EQ(times, 1) << sql.toStdString();

    std::vector<zq::win::UINT> routed;
    zq::win::CommandRouter::setTrace([&routed](zq::win::UINT id, zq::win::CmdTarget*) { routed.push_back(id); });
    Key(DayView(), Qt::Key_Left, Qt::AltModifier);
    Key(DayView(), Qt::Key_Right, Qt::AltModifier);
    // The trace holds a reference to the local vector `routed`, so it has to be removed before the
    // test returns.
    zq::win::CommandRouter::setTrace({});
    // The whole sequence is compared: Alt+Left sends 33078, then Alt+Right 33082, and no other
    // command may be routed in between.
    EXPECT_EQ(routed, (std::vector<zq::win::UINT> {33078, 33082}));
}

TEST_F(DiaryWindow, TheMonthShowsSixWeeksAndMovesByMonthsAndWeeks)
{
    for (int i = 0; i < 12; ++i)
        StoreNote(QStringLiteral("reminder %1").arg(i), At(Day, 8 + i % 10, i), m_me);
    // This task is already completed and appears because the filter's AllKinds includes done
    // tasks. With the twelve reminders it makes 13 items on the day.
    StoreTask(QStringLiteral("done"), At(Day, 7), 30, m_me, 0, TASK_STATUS_COMPLETED);
    WriteLayout({QStringLiteral("1=") + Mine(), QStringLiteral("DEFAULT=1")}, 330);
    LightBackground();
    Open();
    SelectDay(Day);
    // Ctrl+Page Down in the grid does not switch pages; in the day view it does.
    auto* grid = zq::win::dlgItem(m_window, 10000);
    ASSERT_TRUE(grid);
    Key(grid, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(MonthView(), nullptr);
    Key(DayView(), Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_TRUE(zq::test::WaitFor([&] { return MonthView() != nullptr; }));
    QWidget* month = MonthView();
    // The switch creates the month view, which then has to take over the selected day before its
    // cells can be asked about.
    ASSERT_TRUE(zq::test::WaitFor([&] { return month->property("currentDate").toDate() == Day; }));
    month->repaint();
    // Starts at -1 so that a failed call by name cannot pass the check; the same holds for `lines`
    // below.
    int hidden = -1;
    QMetaObject::invokeMethod(month, "HiddenOn", Q_RETURN_ARG(int, hidden), Q_ARG(QDate, Day));
    EXPECT_GT(hidden, 0) << "\"+nH\" on a full day";
    int lines = -1;
    QMetaObject::invokeMethod(month, "LinesOn", Q_RETURN_ARG(int, lines), Q_ARG(QDate, Day));
    // Every item is either drawn as a line or counted in "+nH": 12 reminders and 1 done task.
    EXPECT_EQ(lines + hidden, 13);
    month->setFocus();
    QCoreApplication::processEvents();
    zq::test::Screenshot(m_window, QStringLiteral("diary-month"));
    // A cell of another month is filled with the button-face colour.
    const QImage image = month->grab().toImage();
    const QRect other = MonthCellBox(month->size(), 5, 6);  // 7 April
    // Three pixels in from the corner keeps the probe inside the cell, off its border.
    EXPECT_EQ(image.pixelColor(other.bottomRight() - QPoint(3, 3)), month->palette().color(QPalette::Button));

    // Down on the last line moves a week on; the line index stays.
    Key(month, Qt::Key_Down);
    EXPECT_EQ(month->property("currentLine").toInt(), 1);
    // One Down has already been pressed, so the loop makes the total equal to `lines`. With 4
    // lines, for instance, the first press reaches index 1, two more reach the last index 3, and
    // the fourth leaves the day for the next week.
    for (int i = 0; i < lines - 1; ++i)
        Key(month, Qt::Key_Down);
    ASSERT_TRUE(zq::test::WaitFor([&] { return m_calendar->selectedDate() == Day.addDays(7); }));
    EXPECT_TRUE(zq::test::WaitFor([&] { return month->property("currentDate").toDate() == Day.addDays(7); }));
    // Page Down on 31 January: the last day of February.
    SelectDay(QDate(2024, 1, 31));
    // Page Down counts from the date the month view holds, so the view must have taken 31 January
    // first. February 2024 has 29 days, hence the 29th below.
    ASSERT_TRUE(zq::test::WaitFor([&] { return month->property("currentDate").toDate() == QDate(2024, 1, 31); }));
    Key(month, Qt::Key_PageDown);
    EXPECT_TRUE(zq::test::WaitFor([&] { return m_calendar->selectedDate() == QDate(2024, 2, 29); }));
    // Ctrl+Page Up in the month view shows the day again.
    Key(month, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_TRUE(zq::test::WaitFor([&] { return DayView() != nullptr && MonthView() == nullptr; }));
}

// A new profile stores no diary colour: both views paint a light background
// and their hour labels and day numbers stand out dark on it.
TEST_F(DiaryWindow, ANewProfilePaintsLightViewsWithReadableLabels)
{
    StoreTask(QStringLiteral("normal"), At(Day, 9), 60, m_me);
    WriteLayout({QStringLiteral("1=") + Mine(), QStringLiteral("DEFAULT=1")});
    Open();
    SelectDay(Day);
    QWidget* day = DayView();
    ASSERT_TRUE(zq::test::WaitFor([&] { return !LayoutText().isEmpty(); }));
    day->repaint();
    const QImage dayImage = day->grab().toImage();
    // Nothing here calls LightBackground or sets the colour option, so white is what the view uses
    // when no colour is stored.
    EXPECT_EQ(dayImage.pixelColor(day->width() - 10, day->height() - 6), QColor(Qt::white));
    // The label "00:00" of the first row, inside its lines.
    const int rowHeight = (day->height() - DayHeaderHeight) / day->property("rows").toInt();
    // The rectangle is drawn in by 2 pixels on each side so that the dark grid lines are not
    // counted as part of the label.
    const zq::test::PixelCount label = zq::test::CountPixels(dayImage, QRect(2, DayHeaderHeight + 2, DayTimeColumnWidth - 4, rowHeight - 4));
    EXPECT_GT(label.dark, 0) << "the hour label is drawn";
    // Thin text covers a small part of its box: 40 dark pixels need more than 160 light ones. A
    // light label on a dark background would turn the proportion round and fail.
    EXPECT_GT(label.light, 4 * label.dark) << "on a light background";
    zq::test::Screenshot(m_window, QStringLiteral("diary-day-new-profile"));

    Key(DayView(), Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_TRUE(zq::test::WaitFor([&] { return MonthView() != nullptr; }));
    QWidget* month = MonthView();
    ASSERT_TRUE(zq::test::WaitFor([&] { return month->property("currentDate").toDate() == Day; }));
    month->repaint();
    const QImage monthImage = month->grab().toImage();
    // The 5th of the month (no item, not the selected day): its number in the cell's label line.
    const QRect fifth = MonthCellBox(month->size(), 1, 1).adjusted(2, 2, -2, 0);
    // One text line high, at the top of the cell, so the count covers the day number and not the
    // space for items below it.
    const QRect numberLine(fifth.left(), fifth.top(), fifth.width(), month->fontMetrics().height());
    const zq::test::PixelCount number = zq::test::CountPixels(monthImage, numberLine);
    EXPECT_GT(number.dark, 0) << "the day number is drawn";
    EXPECT_GT(number.light, 4 * number.dark) << "on a light background";
    EXPECT_EQ(monthImage.pixelColor(fifth.bottomRight() - QPoint(2, 2)), QColor(Qt::white));
    zq::test::Screenshot(m_window, QStringLiteral("diary-month-new-profile"));
}

TEST_F(DiaryWindow, NamedFiltersAreAddedSavedAndKeptInTheLayoutFile)
{
    Open();
    // No section (a new profile): the user's own items, the default.
    ASSERT_EQ(m_combo->count(), 1);
    EXPECT_EQ(m_combo->itemText(0), QStringLiteral("My items *"));
    EXPECT_FALSE(Host().Answers().LastText().contains(QStringLiteral("No filter selected")));
    QWidget* gridView = Grid();
    ASSERT_TRUE(gridView);

    // The filter dialog that Add opens is accepted as it comes.
    QTimer accept;
    // Add opens a modal dialog, and click() does not return until it closes. The timer keeps
    // firing inside the dialog's own event loop and accepts it from there.
    QObject::connect(&accept, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    accept.start(20);
    auto* add = qobject_cast<QPushButton*>(zq::win::dlgItem(m_window, 10096));
    ASSERT_TRUE(add);
    for (int i = 0; i < 2; ++i) {
        const std::int64_t before = Host().Services()->GetTimeMs();
        // Waits for the clock to move on, so that the two clicks fall on different GetTimeMs
        // values.
        ASSERT_TRUE(zq::test::WaitFor([&] { return Host().Services()->GetTimeMs() != before; }));
        add->click();
    }
    accept.stop();
    ASSERT_EQ(m_combo->count(), 3);
    EXPECT_EQ(m_combo->itemText(1), QStringLiteral("new filter"));
    // The name "new filter" is taken by the first one, so the second gets a number.
    EXPECT_EQ(m_combo->itemText(2), QStringLiteral("new filter1"));
    EXPECT_EQ(m_combo->currentIndex(), 2);

    // Moving within the month refills the grid only; another month reloads.
    SelectDay(Day);
    // The counter is read after Day is selected, since that selection may itself load a month. 15
    // March then leaves it alone, and 12 April adds exactly one.
    const int loads = gridView->property("diaryLoads").toInt();
    SelectDay(Day.addDays(3));
    EXPECT_EQ(gridView->property("diaryLoads").toInt(), loads);
    SelectDay(Day.addMonths(1));
    EXPECT_EQ(gridView->property("diaryLoads").toInt(), loads + 1);

    // Save user interface: the default is the selected filter, marked " *".
    ASSERT_TRUE(RouteCommand(zq::frames::CmdSaveLayout));
    EXPECT_EQ(m_combo->itemText(2), QStringLiteral("new filter1 *"));
    CExtStringArray lines;
    ASSERT_TRUE(CIniFile(Host().GuiIni()).ReadSection(QStringLiteral("DIARY_FILTER"), lines));
    // Three filters, the built-in "My items" among them, and the DEFAULT line at the end.
    ASSERT_EQ(lines.size(), 4u);
    const QString key = m_combo->itemData(2).toString();
    EXPECT_EQ(lines[3], QStringLiteral("DEFAULT=") + key);
    EXPECT_TRUE(lines[2].startsWith(key + QStringLiteral("=new filter1=;")));

    // Del asks first; Cancel keeps the filter.
    Host().Answers().SetAnswer(IDCANCEL);
    qobject_cast<QPushButton*>(zq::win::dlgItem(m_window, 10098))->click();
    EXPECT_EQ(m_combo->count(), 3);
    EXPECT_TRUE(Host().Answers().LastText().startsWith(QStringLiteral("Are you sure you want to delete filter: 'new filter1'")));
    Host().Answers().SetAnswer(IDOK);
    qobject_cast<QPushButton*>(zq::win::dlgItem(m_window, 10098))->click();
    EXPECT_EQ(m_combo->count(), 2);
    lines.clear();
    CIniFile(Host().GuiIni()).ReadSection(QStringLiteral("DIARY_FILTER"), lines);
    // Two filters and DEFAULT. No save command was sent after the deletion, so Del writes the file
    // itself.
    EXPECT_EQ(lines.size(), 3u);
    // The filter left selected is the one the diary opens with next time.
    EXPECT_EQ(lines[2], QStringLiteral("DEFAULT=") + m_combo->currentData().toString());
    CloseWindow();
    Open();
    EXPECT_EQ(m_combo->currentText(), QStringLiteral("new filter *"));
}

TEST_F(DiaryWindow, DamagedFilterLinesAreSkippedAndTheGoodOnesKept)
{
    // Two of the six filter lines survive. Skipped are the line without "=", the one with key 0,
    // "5=Broken;12", which lacks the "=" before its ";", and the second line with key 6, where the
    // first one wins. DEFAULT=7 then marks "Other".
    WriteLayout({QStringLiteral("no equals sign"), QStringLiteral("0=") + Mine(), QStringLiteral("5=Broken;12"),
                 QStringLiteral("6=") + Mine(), QStringLiteral("6=Twice=;1"), QStringLiteral("7=Other=;3"),
                 QStringLiteral("DEFAULT=7")});
    Open();
    ASSERT_EQ(m_combo->count(), 2);
    EXPECT_EQ(m_combo->itemText(0), QStringLiteral("Mine"));
    EXPECT_EQ(m_combo->itemText(1), QStringLiteral("Other *"));
}

TEST_F(DiaryWindow, TheRightColumnKeepsItsLastGoodWidthInTheLayoutFile)
{
    struct Case {
        const char* name;
        int stored;
        int expected;  // -1: as wide as its calendar asks
    };
    const Case cases[] = {
        {"a width the user gave", 400, 400},
        {"none", 0, -1},
        {"a negative one", -40, -1},
        {"one too narrow for the calendar and the filter's buttons", 57, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, because the previous round ended by saving 420.
        WriteLayout({QStringLiteral("1=") + Mine(), QStringLiteral("DEFAULT=1")}, c.stored);
        Open();
        // Only the frame's direct child is wanted; a splitter nested deeper would be the wrong
        // one.
        auto* splitter = m_frame->findChild<QSplitter*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(splitter);
        QWidget* grid = splitter->widget(1);
        // The two columns share the width without the handle, so sizes set below must add up to
        // this total for Qt to apply them unchanged.
        const int total = splitter->width() - splitter->handleWidth();
        const int right = c.expected < 0 ? grid->sizeHint().width() : c.expected;
        EXPECT_TRUE(zq::test::WaitFor([&] { return splitter->sizes().value(1) == right; }))
            << c.stored << ": " << splitter->sizes().value(0) << "/" << splitter->sizes().value(1) << " of " << total;
        EXPECT_GE(splitter->sizes().value(1), grid->minimumSizeHint().width());
        splitter->setSizes({total - 420, 420});
        ASSERT_TRUE(RouteCommand(zq::frames::CmdSaveLayout));
        EXPECT_EQ(StoredWidth(), 420);
        // The diary behind another view of the main window, which keeps it
        // at a few pixels: Save user interface keeps the width it had.
        QMdiArea main;
        main.resize(1100, 760);
        main.show();
        main.addSubWindow(m_window)->showMaximized();
        main.addSubWindow(new QLabel(QStringLiteral("Another manager")))->showMaximized();
        // The second save proves something only once the column really has been squeezed below its
        // minimum; before that, 420 could simply be its current width.
        ASSERT_TRUE(zq::test::WaitFor([&] { return splitter->sizes().value(1) < grid->minimumSizeHint().width(); }))
            << splitter->sizes().value(1);
        ASSERT_TRUE(RouteCommand(zq::frames::CmdSaveLayout));
        EXPECT_EQ(StoredWidth(), 420);
        // The window now sits inside `main`, so it is deleted here, before `main` goes out of
        // scope at the end of the round.
        CloseWindow();
    }
}

} // namespace
} // namespace zq::diary::test

namespace zq::diary::test {
namespace {

TEST_F(DiaryWindow, FiltersTooLongForTheLayoutFileStayInMemoryAndLeaveTheFileAsItWas)
{
    WriteLayout({QStringLiteral("1=") + Mine(), QStringLiteral("DEFAULT=1")});
    // The list is used directly, without a window, on the same layout file.
    CDiaryFilterList list;
    list.SetFile(Host().GuiIni());
    ASSERT_EQ(list.Read(Facade()), 1);
    s_DiaryFilter big;
    big.name = QString(70000, QLatin1Char('x'));
    big.flags = DIARY_ME;
    list.entries.emplace(2, big);
    // Earlier messages are dropped so that the count below covers Save alone.
    Host().Answers().Clear();
    EXPECT_EQ(list.Save(Facade()), 0);
    EXPECT_EQ(Host().Answers().Count(), 1) << "a message says so";
    // The refused save keeps both filters in memory, while the file still holds its one filter and
    // DEFAULT.
    EXPECT_EQ(list.entries.size(), 2u);
    CExtStringArray lines;
    CIniFile(Host().GuiIni()).ReadSection(QStringLiteral("DIARY_FILTER"), lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], QStringLiteral("1=") + Mine());
}

} // namespace
} // namespace zq::diary::test

namespace zq::diary::test {
namespace {

TEST_F(DiaryWindow, TheFilterDialogShowsAndReturnsEveryBit)
{
    // The twelve lowest bits set, 4095.
    const int every = (1 << 12) - 1;
    for (const int flags : {0, DIARY_ME | DIARY_NOTES_OPEN, every, every & ~DIARY_ME, DIARY_PROJECTS_DONE | DIARY_TASKS_BOUNDS}) {
        s_DiaryFilter filter;
        filter.name = QStringLiteral("Team");
        filter.flags = flags;
        CDiaryFilterDlg dialog(filter);
        auto* other = zq::win::dlgItem(&dialog, CDiaryFilterDlg::IdOther);
        auto* select = zq::win::dlgItem(&dialog, CDiaryFilterDlg::IdSelect);
        ASSERT_TRUE(other && select);
        // "&Select" only while "Other" is chosen.
        EXPECT_EQ(select->isEnabled(), (flags & DIARY_ME) == 0) << flags;
        // Nothing is clicked, so the flags must make the round trip from the filter into the
        // controls and back unchanged. A bit without a control, or read from the wrong one, would
        // show up here.
        dialog.accept();
        EXPECT_EQ(dialog.Filter().flags, flags);
        EXPECT_EQ(dialog.Filter().name, QStringLiteral("Team"));
    }
}

} // namespace
} // namespace zq::diary::test

namespace zq::diary::test {
namespace {

TEST_F(DiaryWindow, ABusyDayWithRemindersRecurrencesAndDoneItems)
{
    StoreTask(QStringLiteral("Budget review"), At(Day, 9), 60, m_me);
    StoreTask(QStringLiteral("Supplier call"), At(Day, 9, 30), 90, m_me);
    StoreTask(QStringLiteral("Contract signed"), At(Day, 13), 60, m_me, 0, TASK_STATUS_COMPLETED);
    // Starts at 22:00 the day before and lasts 240 minutes, to 02:00, so it has to appear on Day
    // although its own date is earlier.
    StoreTask(QStringLiteral("Night shift handover"), At(Day.addDays(-1), 22), 240, m_me);
    StoreRule(QStringLiteral("Daily stand-up"), At(Day.addDays(-30), 8), At(Day.addDays(30), 8), At(Day, 8), m_me, 15);
    const std::int64_t reminder = StoreNote(QStringLiteral("Call the bank"), At(Day, 10, 15), m_me);
    WriteLayout({QStringLiteral("1=Busy=;%1").arg(AllKinds | DIARY_ME | DIARY_EVERY_OCCURRENCE), QStringLiteral("DEFAULT=1")},
                330);
    LightBackground();
    Open();
    SelectDay(Day);
    // Five separators mean six entries: two open tasks, the completed one, the night shift running
    // over midnight, one occurrence of the daily rule, and the reminder.
    ASSERT_TRUE(zq::test::WaitFor([&] { return LayoutText().count(QLatin1Char(';')) == 5; })) << LayoutText().toStdString();
    // The reminder at 10:15 holds row 10 only.
    EXPECT_TRUE(LayoutText().contains(QStringLiteral("%1:").arg(reminder))) << LayoutText().toStdString();
    const QStringList parts = LayoutText().split(QLatin1Char(';'));
    for (const QString& part : parts) {
        // The colon after the rID keeps a longer number with the same leading digits from
        // matching. The check above has already made sure that the entry exists, so the loop
        // cannot pass by finding nothing.
        if (part.startsWith(QStringLiteral("%1:").arg(reminder))) {
            EXPECT_TRUE(part.endsWith(QStringLiteral(":10-10"))) << part.toStdString();
        }
    }
    DayView()->setFocus();
    QCoreApplication::processEvents();
    zq::test::Screenshot(m_window, QStringLiteral("diary-busy-day"));
}

} // namespace
} // namespace zq::diary::test

namespace zq::diary::test {
namespace {

TEST_F(DiaryWindow, SharedPiecesTimestampsGridOptionAndSplitterColumns)
{
    struct Stamp {
        CTimestamp a, b;
        bool equal, laterOrEqual;
    };
    // The second pair differs by 0.4 ms within the same millisecond and still counts as equal, so
    // >= holds for it as well.
    const Stamp stamps[] = {
        {CTimestamp(2024, 3, 12, 9), CTimestamp(2024, 3, 12, 9), true, true},
        {CTimestamp(2024, 3, 12, 9, 0, 0, 999000000), CTimestamp(2024, 3, 12, 9, 0, 0, 999400000), true, true},
        {CTimestamp(2024, 3, 12, 9, 1), CTimestamp(2024, 3, 12, 9), false, true},
        {CTimestamp(2024, 3, 11, 23, 59), CTimestamp(2024, 3, 12), false, false},
    };
    for (const Stamp& s : stamps) {
        EXPECT_EQ(s.a == s.b, s.equal) << Show(s.a) << " / " << Show(s.b);
        EXPECT_EQ(s.a >= s.b, s.laterOrEqual) << Show(s.a) << " / " << Show(s.b);
    }

    CExtGrid grid;
    EXPECT_EQ(grid.SetOption(0), 1);
    // The first call on a new grid gives 1 and the following one 0.
    EXPECT_EQ(grid.SetOption(5), 0);
    grid.Reset();
    EXPECT_EQ(grid.SetOption(0), 1) << "1 again after a reset";

    QSplitter splitter(Qt::Horizontal);
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.resize(600, 100);
    splitter.show();
    // The splitter needs its final width before the sizes are compared with `total`.
    ASSERT_TRUE(zq::test::WaitFor([&] { return splitter.isVisible() && splitter.width() == 600; }));
    const int total = 600 - splitter.handleWidth();
    struct Split {
        int fromRight, width, first;
    };
    // With fromRight 1 the width is that of the right column, so 200 leaves total - 200 for the
    // first; with 0 it is the first column's own. Widths out of range are cut to 0 or `total`: -40
    // from the right gives the first column everything, 5000 from the right gives it nothing.
    for (const Split& c : {Split {1, 200, total - 200}, Split {0, 150, 150}, Split {1, -40, total}, Split {1, 5000, 0},
                           Split {0, 5000, total}}) {
        zq::frames::SetFirstColumnWidth(&splitter, c.fromRight, c.width);
        EXPECT_EQ(splitter.sizes().value(0) + splitter.sizes().value(1), total);
        EXPECT_EQ(splitter.sizes().value(0), c.first) << c.fromRight << "/" << c.width;
    }
}

} // namespace
} // namespace zq::diary::test
