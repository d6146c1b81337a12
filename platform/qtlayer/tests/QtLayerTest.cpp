// Tests of the window layer: messages, thread messages, command routing,
// menu keys, pastes, double clicks, control IDs, image lists, clipboard
// formats and fonts.
#include "platform/qtlayer/ClipFormats.h"
#include "platform/qtlayer/CommandRouting.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/DoubleClickGuard.h"
#include "platform/qtlayer/Fonts.h"
#include "platform/qtlayer/ImageList.h"
#include "platform/qtlayer/MenuKeys.h"
#include "platform/qtlayer/PasteGuard.h"
#include "platform/qtlayer/WindowMessages.h"
#include "platform/qtlayer/tests/QtTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

using namespace zq::win;

namespace {

class QtLayer : public ::testing::Test {
protected:
    void SetUp() override { zq::test::ensureApplication(); }
};

struct Recorder : QObject, MsgTarget {
    struct Msg { UINT msg; WPARAM w; LPARAM l; bool uiThread; };
    std::vector<Msg> got;
    LRESULT windowProc(UINT msg, WPARAM w, LPARAM l) override
    {
        got.push_back({msg, w, l, isUiThread()});
        return LRESULT(w + WPARAM(l));
    }
};

} // namespace

TEST_F(QtLayer, SendIsDirectPostArrivesThroughTheEventLoop)
{
    Recorder r;
    EXPECT_EQ(sendMsg(&r, WM_RECORD_CHANGED, 5, 7), 12);
    EXPECT_EQ(sendMsg(nullptr, WM_RECORD_CHANGED, 5, 7), 0);
    ASSERT_EQ(r.got.size(), 1u);

    EXPECT_TRUE(postMsg(&r, WM_VIEW_SHOWRECORD, 1, 2));
    EXPECT_EQ(r.got.size(), 1u) << "a posted message waits for the event loop";
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(r.got.size(), 2u);
    EXPECT_EQ(r.got[1].msg, UINT(WM_VIEW_SHOWRECORD));

    QObject plain;
    EXPECT_FALSE(postMsg(&plain, WM_RECORD_CHANGED, 0, 0)) << "not a message target";
}

TEST_F(QtLayer, PostedMessageToADestroyedReceiverIsDropped)
{
    // The count lives outside the receivers, so a delivery to a destroyed one would show.
    struct Counter : QObject, MsgTarget {
        explicit Counter(int& delivered) : delivered(delivered) {}
        int& delivered;
        LRESULT windowProc(UINT, WPARAM, LPARAM) override { return ++delivered; }
    };
    int toDestroyed = 0, toLiving = 0;
    auto* gone = new Counter(toDestroyed);
    Counter living(toLiving);
    EXPECT_TRUE(postMsg(gone, WM_RECORD_CHANGED, 0, 0));
    EXPECT_TRUE(postMsg(&living, WM_RECORD_CHANGED, 0, 0));
    delete gone;
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(toDestroyed, 0);
    EXPECT_EQ(toLiving, 1);
}

TEST_F(QtLayer, ThreadMessagesFromAWorkerRunOnTheUiThread)
{
    std::vector<std::pair<UINT, bool>> seen;
    const int h1 = addUiThreadMsgHandler([&](UINT msg, WPARAM, LPARAM) {
        seen.emplace_back(msg, isUiThread());
        return msg == WM_RECORD_CHANGED;  // answers 2006, passes others on
    });
    int passedOn = 0;
    const int h2 = addUiThreadMsgHandler([&](UINT, WPARAM, LPARAM) { ++passedOn; return true; });

    std::thread worker([] {
        EXPECT_FALSE(isUiThread());
        postUiThreadMsg(WM_RECORD_CHANGED, 10, 0);
        postUiThreadMsg(WM_GRID_ENDEDIT, 0, 0);
    });
    worker.join();
    QCoreApplication::sendPostedEvents();  // what the worker posted
    removeUiThreadMsgHandler(h1);
    removeUiThreadMsgHandler(h2);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(UINT(WM_RECORD_CHANGED), true));
    EXPECT_EQ(seen[1], std::make_pair(UINT(WM_GRID_ENDEDIT), true));
    EXPECT_EQ(passedOn, 1) << "only the message the first handler did not answer goes on";
}

namespace {
struct Stage : CmdTarget {
    UINT owns = 0;
    bool enabled = true;
    int ran = 0;
    bool onCommand(UINT id) override { if (id != owns) return false; ++ran; return true; }
    bool onCommandState(UINT id, CmdState& s) override
    {
        if (id != owns) return false;
        s.enabled = enabled;
        s.checked = true;
        return true;
    }
};
} // namespace

TEST_F(QtLayer, CommandsRouteViewThenFrameThenApplication)
{
    Stage view, frame, app;
    view.owns = 33051;
    frame.owns = 33076;
    app.owns = 33051;  // the view comes first
    app.enabled = false;
    CommandRouter::setApplicationTarget(&app);
    CommandRouter router;
    router.setActiveView(&view);
    router.setFrame(&frame);

    EXPECT_TRUE(router.execute(33051));
    EXPECT_EQ(view.ran, 1);
    EXPECT_EQ(app.ran, 0);
    EXPECT_TRUE(router.execute(33076));
    EXPECT_EQ(frame.ran, 1);
    EXPECT_FALSE(router.execute(40000));
    EXPECT_TRUE(router.state(33051).enabled);
    EXPECT_FALSE(router.state(40000).enabled) << "a command no one owns is disabled";

    router.setActiveView(nullptr);
    EXPECT_FALSE(router.state(33051).enabled) << "now the application answers";

    QAction action;
    action.setCheckable(true);
    router.bind(&action, 33076);
    EXPECT_EQ(commandId(&action), 33076u);
    router.refresh({&action});
    EXPECT_TRUE(action.isChecked());
    action.trigger();
    EXPECT_EQ(frame.ran, 2);
    CommandRouter::setApplicationTarget(nullptr);
}

namespace {

// How a window's menu shows Ctrl+A: after a tab in an item's text, as the
// shortcut of the item itself, or not at all.
enum class Shows { Text, ItemShortcut, Nothing };

struct MenuKeyCase {
    const char* name;
    Shows shows;
    bool bound;         // an action of the window has Ctrl+A as its shortcut (the item itself with ItemShortcut)
    bool enabled;       // that action's state when the key comes
    bool enabledByKey;  // the window enables it as the key comes
    int runs;           // times the action ran
    bool fieldSelects;  // the field took the key: its select-all
};

// Ctrl+A is an editing key of a line edit on every desktop: it selects the text.
const MenuKeyCase MenuKeyCases[] = {
    {"an enabled item's key runs its command", Shows::Text, true, true, false, 1, false},
    {"a disabled item's key does nothing, in the field neither", Shows::Text, true, false, false, 0, false},
    {"an item that carries its key runs its command", Shows::ItemShortcut, true, true, false, 1, false},
    {"a disabled item that carries its key does nothing", Shows::ItemShortcut, true, false, false, 0, false},
    {"the window sets its items' states as the key comes", Shows::ItemShortcut, true, false, true, 1, false},
    {"a key the menu shows but the window leaves unbound stays the field's", Shows::Text, false, true, false, 0, true},
    {"a key no menu shows stays the field's", Shows::Nothing, true, true, false, 0, true},
};

} // namespace

TEST_F(QtLayer, MenuKeysGoToTheirCommandsFromAField)
{
    const QKeySequence ctrlA(Qt::CTRL | Qt::Key_A);
    for (const MenuKeyCase& c : MenuKeyCases) {
        SCOPED_TRACE(c.name);
        QMainWindow window;
        QMenu* menu = window.menuBar()->addMenu(QStringLiteral("&Edit"));
        QAction* action = nullptr;
        if (c.shows == Shows::ItemShortcut) {
            action = menu->addAction(QStringLiteral("Select &all"));
        } else {
            if (c.shows == Shows::Text)
                menu->addAction(QStringLiteral("Select &all\tCtrl+A"));
            if (c.bound) {
                action = new QAction(&window);
                window.addAction(action);
            }
        }
        int runs = 0;
        if (action) {
            action->setShortcut(ctrlA);
            action->setShortcutContext(Qt::WindowShortcut);
            action->setEnabled(c.enabled);
            QObject::connect(action, &QAction::triggered, [&runs] { ++runs; });
        }
        int asked = 0;
        KeepMenuKeys(&window, [&] {
            ++asked;
            if (c.enabledByKey)
                action->setEnabled(true);
        });
        auto* field = new QLineEdit(QStringLiteral("typed"), &window);
        window.setCentralWidget(field);
        window.show();
        window.activateWindow();
        field->setFocus();
        ASSERT_TRUE(zq::test::WaitFor([&] { return QApplication::focusWidget() == field; }));
        field->setCursorPosition(0);
        EXPECT_EQ(IsMenuKey(window, ctrlA), c.shows != Shows::Nothing && c.bound);

        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(field->hasSelectedText(), c.fieldSelects);
        EXPECT_EQ(field->text(), QStringLiteral("typed"));
        EXPECT_EQ(asked, IsMenuKey(window, ctrlA) ? 1 : 0) << "the window is asked once per key of its menus";
    }
}

// A clipboard that offers no format (an X11 clipboard once the program that
// copied has ended) pastes nothing into a text, by the text's own keys or by
// a command, where Qt's multi-line texts would end the program; a clipboard
// with a text pastes it as before.
TEST_F(QtLayer, AClipboardOfferingNothingPastesNothing)
{
    GuardPaste(*qApp);
    QPlainTextEdit plain;
    QTextEdit rich;
    QLineEdit line;
    struct Control {
        const char* name;
        QWidget* widget;
        std::function<QString()> text;
        std::function<void()> toEnd;
    };
    const Control controls[] = {
        {"multi-line text", &plain, [&] { return plain.toPlainText(); }, [&] { plain.moveCursor(QTextCursor::End); }},
        {"rich text", &rich, [&] { return rich.toPlainText(); }, [&] { rich.moveCursor(QTextCursor::End); }},
        {"line", &line, [&] { return line.text(); }, [&] { line.end(false); }},
    };
    plain.setPlainText(QStringLiteral("typed"));
    rich.setPlainText(QStringLiteral("typed"));
    line.setText(QStringLiteral("typed"));
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        c.widget->show();
        c.widget->activateWindow();
        c.widget->setFocus();
        ASSERT_TRUE(zq::test::WaitFor([&] { return QApplication::focusWidget() == c.widget; }));
        c.toEnd();

        QGuiApplication::clipboard()->setMimeData(new QMimeData);
        EXPECT_FALSE(ClipboardHasData());
        QTest::keyClick(c.widget, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(c.widget, Qt::Key_Insert, Qt::ShiftModifier);
        Paste(c.widget);
        EXPECT_EQ(c.text(), QStringLiteral("typed"));

        QGuiApplication::clipboard()->setText(QStringLiteral("+"));
        EXPECT_TRUE(ClipboardHasData());
        Paste(c.widget);
        QTest::keyClick(c.widget, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(c.text(), QStringLiteral("typed++"));
        c.widget->hide();
    }
}

namespace {

// Counts the presses, double clicks and releases a widget gets; the first
// click released on it may open something.
class ClickCounter : public QObject
{
public:
    explicit ClickCounter(QWidget* widget) { widget->installEventFilter(this); }
    int presses = 0;
    int doubleClicks = 0;
    int releases = 0;
    std::function<void()> open;  // what a click released on it opens

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        presses += event->type() == QEvent::MouseButtonPress ? 1 : 0;
        doubleClicks += event->type() == QEvent::MouseButtonDblClick ? 1 : 0;
        releases += event->type() == QEvent::MouseButtonRelease ? 1 : 0;
        if (event->type() == QEvent::MouseButtonRelease && open)
            std::exchange(open, nullptr)();
        return false;
    }
};

} // namespace

// A double click made by the window system reaches the window that took its
// first click, also a widget a first click opened there (a list's cell
// editor, beside the cells or inside them); a window the first click opens
// under the pointer (the tool window's icons open views on the click, each
// a window inside the main window) gets nothing of the second click.
TEST_F(QtLayer, ADoubleClickReachesOnlyTheWindowOfItsFirstClick)
{
    GuardDoubleClicks(*qApp);
    enum class Opens { Nothing, WindowOver, WidgetBeside, WidgetInside };
    struct Case {
        const char* name;
        Opens opens;
        int firstGets;   // double clicks the widget clicked first gets
        int openedGets;  // and the widget its first click opened
    };
    const Case cases[] = {
        {"a double click on one widget", Opens::Nothing, 1, 0},
        {"a first click that opens a window over the place", Opens::WindowOver, 0, 0},
        {"a first click that opens a widget beside the one clicked", Opens::WidgetBeside, 0, 1},
        {"a first click that opens a widget inside the one clicked", Opens::WidgetInside, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The main window's area of windows, one of them shown whole.
        QMdiArea main;
        main.resize(400, 300);
        auto* view = new QWidget;
        auto* first = new QWidget(view);
        first->setGeometry(0, 0, 600, 600);
        main.addSubWindow(view)->showMaximized();
        QWidget* opened = new QWidget;
        if (c.opens == Opens::WidgetBeside)
            opened->setParent(view);
        else if (c.opens == Opens::WidgetInside)
            opened->setParent(first);
        opened->setGeometry(0, 0, 600, 600);
        if (opened->parent())
            opened->hide();
        // Each click counted where it lands, not again by the parents.
        for (QWidget* w : {first, opened})
            w->setAttribute(Qt::WA_NoMousePropagation);
        ClickCounter onFirst(first), onOpened(opened);
        // What the first click opens is laid out by the time the second
        // click comes.
        onFirst.open = [&] {
            if (c.opens == Opens::WindowOver) {
                main.addSubWindow(opened)->showMaximized();
            } else if (c.opens != Opens::Nothing) {
                opened->show();
                opened->raise();
            }
            zq::test::HandlePending();
        };
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        QTest::mouseDClick(main.windowHandle(), Qt::LeftButton, {}, QPoint(150, 100));
        zq::test::HandlePending();
        EXPECT_EQ(onFirst.presses, 1);
        EXPECT_EQ(onFirst.doubleClicks, c.firstGets);
        EXPECT_EQ(onOpened.doubleClicks, c.openedGets);
        EXPECT_EQ(onFirst.releases + onOpened.releases, c.opens == Opens::WindowOver ? 1 : 2)
            << "the second click's release goes with its double click";
        if (!opened->parent())
            delete opened;
    }
}

TEST_F(QtLayer, DialogItemsAreFoundByControlId)
{
    QWidget dlg;
    auto* edit = new QLineEdit(&dlg);
    auto* ok = new QPushButton(&dlg);
    setCtrlId(edit, 1188);
    setCtrlId(ok, 1);
    EXPECT_EQ(dlgItem(&dlg, 1188), edit);
    EXPECT_EQ(dlgItem(&dlg, 1), ok);
    EXPECT_EQ(dlgItem(&dlg, 4711), nullptr);
    EXPECT_EQ(ctrlId(edit), 1188);
    EXPECT_EQ(ctrlId(&dlg), 0);
}

TEST_F(QtLayer, ImageListCutsAStripAndDrawsOverlays)
{
    // Three 16x16 images: red, green, and a key-coloured one with a blue dot.
    QImage strip(48, 16, QImage::Format_RGB32);
    strip.fill(QColor(192, 192, 192));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            strip.setPixelColor(x, y, Qt::red);
            strip.setPixelColor(16 + x, y, Qt::green);
        }
    strip.setPixelColor(40, 8, Qt::blue);

    ImageList list;
    EXPECT_EQ(list.addStrip(strip, 16, rgb(192, 192, 192)), 3);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.imageSize(), QSize(16, 16));
    const QImage third = list.pixmap(2).toImage();
    EXPECT_EQ(qAlpha(third.pixel(0, 0)), 0) << "key colour is transparent";
    EXPECT_TRUE(list.pixmap(3).isNull());

    EXPECT_TRUE(list.setOverlay(2, 1));
    EXPECT_FALSE(list.setOverlay(2, 16));
    const QImage composed = list.pixmap(0, 1).toImage();
    EXPECT_EQ(QColor(composed.pixel(8, 8)), QColor(Qt::blue));
    EXPECT_EQ(QColor(composed.pixel(0, 0)), QColor(Qt::red));
    EXPECT_EQ(QColor(list.pixmap(0).toImage().pixel(8, 8)), QColor(Qt::red)) << "the base stays";
    EXPECT_EQ(list.duplicate().count(), 3);
    EXPECT_EQ(list.loadStrip("/nonexistent.bmp", 16, 0), -1);
}

TEST_F(QtLayer, RegisteredFormatsKeepTheirNumbers)
{
    const int rid = ClipFormats::registerFormat("ZQRID");
    const int info = ClipFormats::registerFormat("RIDINFO");
    EXPECT_GE(rid, 0xC000);
    EXPECT_NE(rid, info);
    EXPECT_EQ(ClipFormats::registerFormat("zqrid"), rid);
    EXPECT_EQ(ClipFormats::mimeType(rid), "application/x-zqdesk-zqrid");
    EXPECT_EQ(ClipFormats::formatName(info), "RIDINFO");
    EXPECT_EQ(ClipFormats::mimeType(CF_UNICODETEXT), "text/plain");
    EXPECT_TRUE(ClipFormats::mimeType(0xBFFF).isEmpty());
    EXPECT_EQ(ClipFormats::registerFormat(""), 0);
}

TEST_F(QtLayer, ControlFontStandsInForArial)
{
    const QFont& f = CreateControlFont();
    EXPECT_EQ(f.pixelSize(), 16);
    EXPECT_EQ(&GetControlFont(), &f);
    const QString family = QFontInfo(f).family();
    EXPECT_TRUE(family.contains("Liberation Sans") || family.contains("Arial")) << family.toStdString();
    DeleteControlFont();
    EXPECT_EQ(GetControlFont().pixelSize(), 16) << "created again on use";
}
