// CRecordSplitFrame: the record window. One record in a top-level window of
// its own: the record's forms in the upper folder frame, lists of related
// records in the lower one (shown on demand), two toolbars, a status bar with
// the record's language and ownership, paging keys, a saved size and layout
// per object type, and a close that the record's form may refuse.
#pragma once

#include "catalogue/CDAOTabRegistration.h"
#include "platform/qtlayer/CommandRouting.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/frames/CExtSplitterWnd.h"
#include "ui/frames/CFrameView.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>

class CColorStatusBar;
class CFolderFrame;
namespace zq::frames {
class CViewMenu;
}
class QKeyEvent;
class QMenu;
class QToolBar;

// The client splitter: row 0 is the upper folder frame, row 1 the lower one.
class CRecordSplitter : public CExtSplitterWnd {
    Q_OBJECT
public:
    explicit CRecordSplitter(QWidget* parent = nullptr) : CExtSplitterWnd(parent) {}

    QList<int> upperViews;
    QList<int> lowerViews;
    // A split that does not activate the new page.
    bool quietSplit = false;
    CFolderFrame* UpperFolder() const;
    CFolderFrame* LowerFolder() const;

protected:
    QWidget* CreateView(int index) override;

private:
    bool m_creating = true;
};

class CRecordSplitFrame : public QMainWindow, public CFrameHost, public zq::win::CmdTarget, public zq::win::MsgTarget {
    Q_OBJECT
public:
    // Raises CResourceException when the record has no REGISTRATION row.
    explicit CRecordSplitFrame(std::int64_t rID, QWidget* parent = nullptr);
    ~CRecordSplitFrame() override;

    // The placed record views and child views; set before Create.
    void SetViews(const QList<int>& recordViews, const QList<int>& childViews);
    // Loads the layout, builds bars and the client, activates; false on failure.
    bool Create();

    void UpdateStatusPanes();
    // The title: the record kind, the record's display text and its RID.
    void UpdateTitle();
    // Sizes a window without a stored layout to what its forms ask for,
    // within `room`, and centres it there. Where the room is smaller, the
    // pages keep a few rows and the form scrolls rather than squeeze its
    // fields.
    void FitInto(const QRect& room);
    // Places the window in the first of `rooms` (the areas its client may
    // take, the preferred first, the screen last) that holds its least size,
    // else in the last: without a stored layout it is fitted to its forms
    // there (FitInto) as near the first room's centre as the room allows;
    // with one it keeps its size and place as far as the room allows. The
    // rooms are kept for GrowForForm.
    void PlaceIn(const QList<QRect>& rooms);
    // The least size at which its form's fields keep their least sizes and
    // its pages show a few rows.
    QSize LeastSize() const;
    // Grows the window, within the first of its rooms that holds the larger
    // size (else the screen), when its form now asks for more than it has (a
    // part of the form shown after the window was sized).
    void GrowForForm();
    bool HasStoredLayout() const { return m_storedLayout; }
    void LoadLayout();
    void SaveLayout();

    // Command routing: the frame's own commands, the function registry, then
    // the active view, this frame and the application.
    bool RouteCommand(zq::win::UINT id);
    zq::win::CmdState CommandState(zq::win::UINT id);
    // Escape and the paging keys, before the widget that receives the key
    // (the focus) sees them; true when the key is consumed.
    bool PreTranslateMessage(QKeyEvent* event, QWidget* receiver = nullptr);
    // The window's keys and the commands they send.
    static QList<QPair<QKeySequence, zq::win::UINT>> ShortcutTable();

    void SetActiveView(CFrameView* view, bool notify = true) override;
    CFrameView* GetActiveView() const override { return m_activeView; }
    bool onCommand(zq::win::UINT id) override;
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

    std::int64_t RecordID() const { return m_rID; }
    const s_Registration& Registration() const { return registration; }
    CRecordSplitter* Splitter() const { return m_splitter; }
    CFolderFrame* UpperFolder() const;
    CFolderFrame* LowerFolder() const;
    CColorStatusBar* StatusBar() const { return m_statusBar; }
    // The menu of the active page's view in the window's menu bar.
    zq::frames::CViewMenu* ViewMenu() const { return m_viewMenu; }
    int Flags() const { return flags; }
    int TopHeight() const { return topHeight; }
    // left, top, right, bottom as read or saved.
    QRect OpenRect() const { return QRect(QPoint(m_open[0], m_open[1]), QPoint(m_open[2] - 1, m_open[3] - 1)); }
    QString LayoutSection() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void BuildMenus();
    void OnMenuAboutToShow(QMenu* menu);
    // F9: the view of the other area (when the window is split) becomes active.
    void ActivateOtherArea();
    void BuildBars();
    // The record bar's buttons enabled as their commands are now, when they
    // may have changed (the menus ask as they open): Delete, Open and the
    // other commands on a page's rows are disabled while it has none
    // selected.
    void UpdateRecordBar();
    void ActivateFrame();
    // The least size once a view is active: the width the forms, the bars
    // and the title the window opened with need (a narrower window cuts
    // their texts), at least 400 x 300.
    void UpdateLeastSize();
    void UpdateHighlight();
    // What the menus, bars and status bar take besides the forms.
    QSize ChromeSize() const;
    // The height the form needs before its fields overlap, with the
    // folder's border and tabs; 0 without a form.
    int FormLeastHeight() const;
    // The first of the rooms that holds `size`, else the last (the screen).
    QRect RoomFor(const QSize& size) const;
    // Once the window manager has framed the window: the rooms were reckoned
    // with the main window's frame, and a window manager frames a record
    // window its own way (and may move it by it). A window PlaceIn put on
    // the screen whose frame runs past the screen's available area is moved
    // (and made smaller, where it must) to lie on it frame and all.
    void KeepFrameOnScreen();
    QAction* MakeAction(const QString& text, zq::win::UINT id, const QKeySequence& key = {});
    CFolderFrame* FolderOfActiveView() const;

    std::int64_t m_rID;
    s_Registration registration;
    QPointer<CFrameView> m_activeView;
    QPointer<CFrameView> lastActiveView;
    int topHeight = 0;
    int flags = 0;
    int m_open[4] = {0, 0, 0, 0};
    bool m_storedLayout = false;
    bool m_framed = false;  // KeepFrameOnScreen saw the window manager's frame
    QRect m_placed;         // where PlaceIn put the window
    int m_titleWidth = 0;  // what the title the window opened with needs of its width
    QList<QRect> m_rooms;  // where PlaceIn may put the window; none: the screen
    static constexpr int LowerPaneHeight = 200;
    static constexpr int LowerPaneLeast = 90;
    QToolBar* recordBar = nullptr;
    QToolBar* editBar = nullptr;
    CColorStatusBar* m_statusBar = nullptr;
    CRecordSplitter* m_splitter = nullptr;
    zq::win::CommandRouter m_router;
    QList<QAction*> m_actions;
    zq::frames::CViewMenu* m_viewMenu = nullptr;
    QAction* m_helpMenu = nullptr;
    const QEvent* m_seenKey = nullptr;
    QPointer<QWidget> m_seenBy;
};
