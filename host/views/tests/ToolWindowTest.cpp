// The tool window and the command panes: the stored list, running commands,
// "Select commands", the close refusal and a drag resting on an icon.
#include "ViewsTestSupport.h"

#include "host/HostContext.h"
#include "host/views/CSelectViewsDlg.h"
#include "host/views/CToolWindow.h"
#include "host/views/DialogRunner.h"

#include "ui/frames/CSplitFrame.h"

#include "core/CIniFile.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace zq::viewstest;
using namespace zq::viewsfixture;
using zq::host::views::Tools;

namespace {

// Drives the command list through its storage, its own window and the panes inside a split frame.
// Each test first writes the ini keys with WriteTools, then loads them through Tools() or by
// creating a window, acts on the widgets, and reads the result from the ini file or the fixture's
// run counts. Those counts and the last view are properties of the application object, so they
// outlive a test and are compared with a value taken beforehand. The ini file is shared as well,
// which is why no test relies on what another one stored.
void WriteTools(const QString& index, int small)
{
    CIniFile ini(GuiIni());
    ini.WriteString(QStringLiteral("TOOL_INDEX"), index, QStringLiteral("TOOL_SECTION"));
    ini.WriteInt(QStringLiteral("TOOL_SMALL"), small, QStringLiteral("TOOL_SECTION"));
}

// Reads through a fresh CIniFile, so the result is what was written to the file and not the list
// held by Tools().
QString StoredIndex()
{
    QString text;
    CIniFile(GuiIni()).GetString(QStringLiteral("TOOL_INDEX"), text, QStringLiteral("TOOL_SECTION"));
    return text;
}

// The point is in viewport coordinates, so the events built from it go to list->viewport() and not
// to the list itself.
QPoint Centre(QListWidget* list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

} // namespace

TEST_F(ViewsTest, ToolListDropsUnknownCommandsAndSavesInItsFormat)
{
    // A null `stored` means that the key is absent, which differs from an empty text: "" loads as
    // no commands at all, while an absent key loads the two placed commands.
    struct Case { const char* stored; std::vector<int> ids; const char* saved; };
    const Case cases[] = {
        {"60101, 99999, 60102", {60101, 60102}, "60101, 60102"},
        {"60102, 60101", {60102, 60101}, "60102, 60101"},
        {"", {}, ""},
        // A new profile (no list stored): the commands placed on the tool window.
        {nullptr, {ToolCommandA, ToolCommandB}, "60101, 60102"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none stored)");
        if (c.stored) {
            WriteTools(QString::fromLatin1(c.stored), 3);
        } else {
            // WriteTools also stores the icon mode, so it runs first and only the list key is
            // taken out afterwards.
            WriteTools({}, 3);
            CIniFile(GuiIni()).DeleteKey(QStringLiteral("TOOL_INDEX"), QStringLiteral("TOOL_SECTION"));
        }
        Tools().Load();
        EXPECT_EQ(Tools().ids, c.ids);
        // The stored 3 must come back as 1: the mode is reduced to on or off when loaded.
        EXPECT_EQ(Tools().smallIcons, 1);
        Tools().Save();
        EXPECT_EQ(StoredIndex(), QString::fromLatin1(c.saved));
    }
}

TEST_F(ViewsTest, ToolWindowRunsCommandsAndRefusesToCloseWhileConnected)
{
    WriteTools(QStringLiteral("60102, 60101"), 0);
    // Guarded pointer: it turns null when the frame is deleted, which the last check waits for.
    QPointer<CToolFrameBkg> frame = CToolFrameBkg::Create();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Tool window"));
    QListWidget* list = frame->View()->List();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Fixture report"));  // "&" removed
    // The count may already be above zero from an earlier test, so only the difference counts.
    const int before = Runs(ToolCommandA);
    // The stored order is 60102, 60101, so row 1 is 60101, which is ToolCommandA.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, Centre(list, 1));
    EXPECT_EQ(Runs(ToolCommandA), before + 1);
    // A command run from the tool window belongs to no view and reports -1; the pane test further
    // down gets ManagerView instead.
    EXPECT_EQ(qApp->property("fxLastView").toInt(), -1);
    // close() is refused with a message and the frame stays visible; Destroy() is the way that
    // really removes it.
    frame->close();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(answers.LastText(), QStringLiteral("This window cannot be closed"));
    frame->Destroy();
    EXPECT_TRUE(zq::test::WaitFor([&] { return frame.isNull(); }));
}

TEST_F(ViewsTest, SelectCommandsKeepsTheArrangedOrderAndAppendsNewOnes)
{
    WriteTools(QStringLiteral("60102"), 0);
    Tools().Load();
    zq::host::views::SetDialogRunner([](QDialog& d) {
        auto& dlg = dynamic_cast<CSelectViewsDlg&>(d);
        EXPECT_EQ(dlg.rows.size(), 2);  // the list, then the other function at the tool place
        EXPECT_EQ(dlg.rows[0].ID, ToolCommandB);
        // Starting from the list {60102}, the other command 60101 is appended behind it, and
        // MoveUp then puts it in front, giving 60101, 60102.
        dlg.MoveToSelected();
        dlg.MoveUp();
        dlg.accept();
        return dlg.result();
    });
    EXPECT_TRUE(zq::host::views::SelectToolCommands());
    EXPECT_EQ(Tools().ids, (std::vector<int> {ToolCommandA, ToolCommandB}));
    EXPECT_EQ(StoredIndex(), QStringLiteral("60101, 60102"));
}

TEST_F(ViewsTest, RecordsDraggedOntoAPaneIconRunItsCommandOnce)
{
    WriteTools(QStringLiteral("60101, 60102"), 0);
    Tools().Load();
    // The split frame builds its tool panes through these two factories, so they are set before
    // the view opens and its tool column is asked for.
    CSplitFrame::SetToolPaneClasses([](QWidget* p) -> QWidget* { return new CToolView(p); },
                                    [](QWidget* p) -> QWidget* { return new CToolViewExt(p); });
    QWidget* window = zq::host::Services()->OpenView(ManagerView);
    auto* frame = qobject_cast<CSplitFrame*>(window);
    ASSERT_NE(frame, nullptr);
    frame->resize(800, 500);
    frame->RouteCommand(33107);  // open the tool column
    ASSERT_TRUE(zq::test::WaitFor([frame] { return frame->findChild<CToolView*>() != nullptr; }));
    ASSERT_TRUE(zq::test::WaitForLayout(frame));
    CToolView* pane = frame->findChild<CToolView*>();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->ViewName(), QStringLiteral("Fixture manager"));
    QListWidget* list = pane->List();
    ASSERT_EQ(list->count(), 2);

    QMimeData records;
    records.setData(QStringLiteral("application/x-zq-zqrid"), QByteArray(64, '\0'));
    const QPoint over = Centre(list, 1);
    // The events are built by hand and sent straight to the viewport, so the test needs no real
    // drag and no pointer movement.
    QDragEnterEvent enter(over, Qt::MoveAction, &records, Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Taken before the move event, because that one starts the timer which runs the command.
    const int before = Runs(ToolCommandB);
    QDragMoveEvent move(over, Qt::MoveAction, &records, Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(move.dropAction(), Qt::MoveAction);
    // The timer is found by its object name below the list; renaming it there breaks this lookup.
    auto* rest = list->findChild<QTimer*>(QStringLiteral("dragRest"));
    ASSERT_NE(rest, nullptr);
    ASSERT_TRUE(rest->isActive());
    // Moving within the icon restarts the wait: half of it gone, the nudge
    // gives it its whole time again. (Only a stall of half the rest between
    // the wait and the nudge could let the command run first.)
    ASSERT_TRUE(zq::test::WaitFor([rest] { return rest->remainingTime() <= CToolCommandList::DragRestMs / 2; }));
    EXPECT_EQ(Runs(ToolCommandB), before);
    // At this point at most half of DragRestMs is left, so a restarted timer is certain to show a
    // larger value.
    const int left = rest->remainingTime();
    // One pixel right of the centre is still the same icon, so this tests a restart and not a
    // change of target.
    QDragMoveEvent nudge(over + QPoint(1, 0), Qt::MoveAction, &records, Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &nudge);
    EXPECT_GT(rest->remainingTime(), left);
    EXPECT_TRUE(zq::test::WaitFor([&] { return Runs(ToolCommandB) == before + 1; }));
    EXPECT_EQ(qApp->property("fxLastView").toInt(), ManagerView);
    // Once: nothing waits to run it again until the drag moves.
    EXPECT_FALSE(rest->isActive());
    // Delivers whatever is still queued, so a second run that was only posted would be counted by
    // the next check.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Runs(ToolCommandB), before + 1);
    QDragLeaveEvent leave;
    QApplication::sendEvent(list->viewport(), &leave);
    // Outside the icons a drag is not accepted.
    QDragMoveEvent empty(QPoint(list->viewport()->width() - 2, list->viewport()->height() - 2), Qt::MoveAction, &records,
                         Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &empty);
    EXPECT_FALSE(empty.isAccepted());
    window->close();
}

TEST_F(ViewsTest, SmallIconsReachEveryPaneAndTheLayoutFile)
{
    WriteTools(QStringLiteral("60101"), 0);
    Tools().Load();
    CSplitFrame::SetToolPaneClasses([](QWidget* p) -> QWidget* { return new CToolView(p); },
                                    [](QWidget* p) -> QWidget* { return new CToolViewExt(p); });
    auto* frame = qobject_cast<CSplitFrame*>(zq::host::Services()->OpenView(ManagerView));
    ASSERT_NE(frame, nullptr);
    frame->RouteCommand(33107);
    ASSERT_TRUE(zq::test::WaitFor([frame] { return frame->findChild<CToolView*>() != nullptr; }));
    CToolView* pane = frame->findChild<CToolView*>();
    ASSERT_NE(pane, nullptr);
    pane->SetIconMode(1);
    // One SetIconMode call has to change the icons and store the mode: the size goes to 16 pixels
    // and the file already holds 1, with no Save in between.
    EXPECT_EQ(pane->List()->iconSize(), QSize(16, 16));
    EXPECT_EQ(CIniFile(GuiIni()).GetInt(QStringLiteral("TOOL_SMALL"), QStringLiteral("TOOL_SECTION")), 1);
    pane->SetIconMode(0);
    EXPECT_EQ(pane->List()->iconSize(), QSize(32, 32));
    frame->close();
}
