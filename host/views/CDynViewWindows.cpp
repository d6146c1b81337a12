// CDynViewWindows: opening views and record windows, the record-window list.
#include "host/views/CDynViewWindows.h"

#include "host/HostContext.h"
#include "host/HostErrors.h"
#include "host/views/RecordWindowRoom.h"

#include "ui/frames/CDirFrame.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/frames/CSplitFrame.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "facade/CDynDatabase.h"
#include "facade/RecordChangeNow.h"
#include "platform/qtlayer/ImageList.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>

using namespace zq::host;

namespace {

// Restores a minimized window maximized and brings it up.
void Raise(QWidget* w)
{
    // A minimized window would stay minimized after a plain show(). Raising and activating come
    // after it is shown, since they have no use on a hidden window.
    if (w->isMinimized())
        w->showMaximized();
    else
        w->show();
    w->raise();
    w->activateWindow();
}

// Prefers the main frame and falls back to the host's current main window, which may be another
// top-level frame. Both callbacks are optional, so callers must expect null.
QWidget* MainWindow()
{
    const HostContext& c = Context();
    return c.mainFrame ? c.mainFrame() : (c.mainWindow ? c.mainWindow() : nullptr);
}

// A record window belongs to the program's main frame: the window manager
// keeps it above the main frame and minimises and moves it with it. Qt names
// the owner to the window system (X11's WM_TRANSIENT_FOR) only for windows of
// the dialog kind, so a plain window becomes one, with its minimise and
// maximise buttons kept.
void OwnByMainFrame(QWidget* window, QWidget* main)
{
    // Needs an owner that already has a native window; a window is also never made its own owner.
    // In these cases the window stays as it is.
    if (!main || main == window || !main->window()->windowHandle())
        return;
    // Changing the flags hides a widget and renews its native window, so this has to happen before
    // the window is shown. On a second call the type is already Dialog and the flags are left
    // alone.
    if (window->windowType() == Qt::Window)
        window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                               | Qt::WindowCloseButtonHint);
    // winId() forces the native window into being. Before that windowHandle() may be null, and
    // there would be nothing to set the owner on.
    window->winId();
    if (QWindow* handle = window->windowHandle())
        handle->setTransientParent(main->window()->windowHandle());
}

// The program's main frame (not the window activated last).
QWidget* MainFrame()
{
    return Context().mainFrame ? Context().mainFrame() : nullptr;
}

// The central widget is tried first; otherwise any MDI area below the main window will do. Null
// means that views open as windows of their own.
QMdiArea* MainMdiArea()
{
    QWidget* main = MainWindow();
    if (!main)
        return nullptr;
    if (auto* mw = qobject_cast<QMainWindow*>(main))
        if (auto* area = qobject_cast<QMdiArea*>(mw->centralWidget()))
            return area;
    return main->findChild<QMdiArea*>();
}

// The picture of the function that opens the view, else the program's.
QIcon ViewIcon(int viewID)
{
    const s_DynFunction f = Reg().functions.Get(viewID);
    const auto* images = reinterpret_cast<const zq::win::ImageList*>(Context().imageSmall);
    // The id is compared again so that a record for another function is not used. The picture
    // number must lie within the list; with 10 pictures, 0 to 9 are valid and anything else gives
    // the program's icon.
    if (f.id == viewID && (f.flags & DYNFUNC_VIEW) && f.image >= 0 && images && f.image < images->count())
        return images->icon(f.image);
    return QApplication::windowIcon();
}

// A window of its own joins the top-level frames (the record windows).
void JoinTopFrames(QWidget* window)
{
    // A widget embedded in another, such as an MDI child, is no top-level frame and is not added.
    if (window && window->isWindow() && Context().addTopFrame)
        Context().addTopFrame(window);
}

} // namespace

// Connects the view registry to this object, so that its requests to open a view or a record end
// up here. Both functions hold this object's address, so it has to live as long as the registry
// may call them.
void CDynViewWindows::Install()
{
    m_views.SetViewOpener([this](const s_DynView& view) { return OpenViewWindow(view); });
    m_views.SetRecordOpener([this](std::int64_t rID, int kind) { return OpenRecord(rID, kind); });
}

// Returns the window when it was brought to the front, and null when a disabled top-level window
// prevents it. Callers pass that null on, so null does not mean that the window is closed.
QWidget* CDynViewWindows::Activate(QWidget* window)
{
    QWidget* top = window->window();
    // A modal dialog of the window is up: it comes to the front instead.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != top && !top->isEnabled()) {
        modal->raise();
        modal->activateWindow();
        return nullptr;
    }
    if (!top->isEnabled())
        return nullptr;
    // For a view inside the MDI area this raises the main frame around it. The sub-window itself
    // is then restored and made the active one in its area.
    Raise(top);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window)) {
        if (sub->isMinimized())
            sub->showMaximized();
        if (sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
    }
    return window;
}

QWidget* CDynViewWindows::OpenViewWindow(const s_DynView& view)
{
    // A view whose module registers no window class (yet) is not opened.
    if (!view.viewClass) {
        zq::RootLog().LogSource(QStringLiteral("CDynView::OpenView"), LogLevel::Error,
                                u"View %i (%s) has no window in this program: not opened", view.id, zq::dyn::Text(view.name));
        return nullptr;
    }
    // Override cursors are stacked, so each way out of here needs exactly one restore. The one in
    // the handler comes before the message box, so the user does not see the wait cursor over it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto frame = std::make_unique<CSplitFrame>(view.id);
    frame->setProperty("zqViewID", view.id);
    CExtSplitterWnd::PaneClass paneClass;
    if (view.flags & DYNVIEW_DIRFRAME) {
        const int id = view.id;
        // Builds the frame's pane for a directory view. The id is held by value, so the function
        // does not depend on the view record. A pane that cannot be created is deleted at once and
        // reported as null.
        paneClass = [id](QWidget* parent) -> QWidget* {
            auto* dir = new CDirFrame(id, parent);
            if (!dir->Create()) {
                delete dir;
                return nullptr;
            }
            return dir;
        };
    }
    bool created = false;
    try {
        created = frame->Create(paneClass);
    } catch (const CException& e) {
        QApplication::restoreOverrideCursor();
        zq::RootLog().LogSource(QStringLiteral("CDynView::OpenView"), LogLevel::Error, u"%s", e.GetMessage());
        AppMessageBox(e.GetMessage(), MB_ICONERROR);
        return nullptr;
    }
    QApplication::restoreOverrideCursor();
    if (!created)
        return nullptr;
    frame->setAttribute(Qt::WA_DeleteOnClose);
    if (QMdiArea* area = MainMdiArea()) {
        // addSubWindow takes ownership, hence the release. From here on, closing the sub-window
        // deletes it together with the frame in it.
        QMdiSubWindow* sub = area->addSubWindow(frame.release());
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // The id is set on the sub-window too, because that is the widget handed to the caller,
        // not the frame inside it.
        sub->setProperty("zqViewID", view.id);
        sub->setWindowTitle(zq::dyn::Text(view.name));
        sub->setWindowIcon(ViewIcon(view.id));
        sub->showMaximized();
        return sub;
    }
    CSplitFrame* w = frame.release();
    w->setWindowTitle(zq::dyn::Text(view.name));
    w->show();
    return w;
}

// Falls back to the bare key when no database is set, the row is not found or its name is empty:
// object 12 with type 3 becomes "12:3". It can therefore be used in error texts without further
// checks.
QString CDynViewWindows::ObjectTypeName(std::int64_t oid, int otype) const
{
    s_ObjectType type;
    if (m_database && m_database->m_tabObjectType.Find(m_database->m_database, oid, otype, &type) == 1 && !type.NAME.isEmpty())
        return type.NAME;
    return QStringLiteral("%1:%2").arg(oid).arg(otype);
}

void CDynViewWindows::PlacedViews(std::int64_t oid, int otype, int mask, QList<int>& out)
{
    CArrayEx<int, int> ids;
    // The registry's own message names the object by its key; the user is
    // shown the object type's name instead.
    QString missing;
    {
        // The registry's box is answered here; the user gets the one below.
        zq::MessageAnswerer quiet;
        try {
            m_views.GetPlacedViews(oid, otype, mask, &ids);
        } catch (const CResourceException& e) {
            missing = e.GetMessage();
        }
    }
    if (!missing.isEmpty()) {
        // Takes the view number out of the registry's text: "Required view (-5)" gives -5. If the
        // wording does not match, the user sees a question mark in its place.
        const auto match = QRegularExpression(QStringLiteral("^Required view \\((-?\\d+)\\)")).match(missing);
        const QString text = QStringLiteral("Required view (%1) of object (%2) is not available. "
                                            "Check if all application modules are loaded")
                                 .arg(match.hasMatch() ? match.captured(1) : QStringLiteral("?"), ObjectTypeName(oid, otype));
        AppMessageBox(text, MB_ICONERROR);
        // The user has been told already; the exception stops the caller, which cannot build a
        // window without its views. The output list is written only on success.
        ThrowResource(text);
    }
    out = QList<int>(ids.begin(), ids.end());
}

// Gives an index into m_records, or -1. Kind 0 matches a window of any kind. Entries of destroyed
// windows are removed first, which shifts the others, so an index kept from an earlier call may no
// longer fit.
int CDynViewWindows::FindRecordWindow(std::int64_t rID, int kind)
{
    std::erase_if(m_records, [](const RecordWindow& r) { return r.window.isNull(); });
    for (std::size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i].rID == rID && (kind == 0 || m_records[i].kind == kind))
            return static_cast<int>(i);
    return -1;
}

QWidget* CDynViewWindows::OpenRecord(std::int64_t rID, int kind)
{
    // A record that is already open is brought forward, not opened twice. The result can still be
    // null if a modal dialog holds its window.
    if (const int open = FindRecordWindow(rID, kind); open >= 0)
        return Activate(m_records[static_cast<std::size_t>(open)].window);
    CDynDatabase* db = m_database ? m_database : Context().database;
    if (!db)
        ThrowResource(QStringLiteral("Not connected to database"));
    // Kept for later calls; ObjectTypeName looks up names through this member and shows only
    // numbers without it.
    m_database = db;
    s_Registration row;
    const RecordRead read = ReadRegistrationOf(*db, rID, row, true);
    // A record that could not be read may well be there: said as such.
    if (read.state == RecordNow::Unread) {
        AppMessageBox(read.failure, MB_ICONERROR);
        return nullptr;
    }
    // A missing row, an ID of 0, a set lowest bit in TYPE and a record without a valid local ID
    // all count as not existing. Up to here no window has been made, so there is nothing to clean
    // up.
    if (read.state != RecordNow::There || row.ID == 0 || (row.TYPE & 1) || db->rID2ID(rID, true) <= 0) {
        AppMessageBox(QStringLiteral("Cannot open. Record does not exist !"), MB_ICONERROR);
        return nullptr;
    }
    s_ObjectType type;
    db->rID2ObjectType(type, rID, true);
    if (type.OID == 0)
        ThrowResource(QStringLiteral("Object type of record %1 has no object").arg(rID));

    QList<int> recordViews;
    PlacedViews(type.OID, type.OTYPE, DYNVIEW_RECORD, recordViews);
    if (recordViews.isEmpty())
        ThrowResource(QStringLiteral("No record view is placed for object (%1)").arg(ObjectTypeName(type.OID, type.OTYPE)));
    const s_DynView* first = m_views.FindView(recordViews.first());

    // The first record view decides how the record is shown. Without a window class its own open
    // function makes the window; with neither, the request is logged and dropped.
    if (!first->viewClass) {
        if (!first->open) {
            zq::RootLog().LogSource(QStringLiteral("CDynView::OpenRecord"), LogLevel::Error,
                                    u"View %i (%s) has no window in this program: record %I64i not opened", first->id,
                                    zq::dyn::Text(first->name), rID);
            return nullptr;
        }
        // The function takes the 64-bit record ID as two halves, low first: 0x100000002 is passed
        // as 2 and 1.
        QWidget* w = first->open(static_cast<int>(rID & 0xFFFFFFFF), static_cast<int>(rID >> 32));
        if (!w)
            return nullptr;
        return TakeRecordWindow(w, {rID, kind, 0, w});
    }
    QList<int> childViews;
    PlacedViews(type.OID, type.OTYPE, DYNVIEW_CHILD, childViews);
    std::unique_ptr<CRecordSplitFrame> frame;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        frame = std::make_unique<CRecordSplitFrame>(rID);
        frame->SetViews(recordViews, childViews);
        if (!frame->Create()) {
            QApplication::restoreOverrideCursor();
            return nullptr;
        }
    } catch (const CException& e) {
        QApplication::restoreOverrideCursor();
        zq::RootLog().LogSource(QStringLiteral("CDynView::OpenRecord"), LogLevel::Error, u"%s", e.GetMessage());
        // Destroys the half-built frame before the message box opens, because the box runs an
        // event loop in which that frame could still receive events.
        frame.reset();
        AppMessageBox(e.GetMessage(), MB_ICONERROR);
        return nullptr;
    }
    QApplication::restoreOverrideCursor();
    frame->setAttribute(Qt::WA_DeleteOnClose);
    CRecordSplitFrame* w = frame.release();
    // Owned before it is placed: a changed window kind makes the native window anew.
    OwnByMainFrame(w, MainFrame());
    // Placed only after it has its owner: renewing the native window later could lose the
    // position.
    w->PlaceIn(zq::host::views::RecordWindowRooms(MainFrame(), MainMdiArea()));
    return TakeRecordWindow(w, {rID, kind, 1, w});
}

// The last step for both kinds of record window. For the split frame the owner is set a second
// time without effect on its flags; for a window made by a view's open function this is the first
// time.
QWidget* CDynViewWindows::TakeRecordWindow(QWidget* w, const RecordWindow& entry)
{
    OwnByMainFrame(w, MainFrame());
    JoinTopFrames(w);
    Raise(w);
    // The click or key that opened it may still be activating the list's
    // window; a dialog opened since keeps the front.
    QTimer::singleShot(0, w, [w] {
        if (QApplication::activeModalWidget())
            return;
        w->raise();
        w->activateWindow();
    });
    m_records.push_back(entry);
    return w;
}

// Hidden windows are left out but stay in the list, since their widgets still exist. Minimized
// ones count as open.
QList<QWidget*> CDynViewWindows::RecordWindows()
{
    std::erase_if(m_records, [](const RecordWindow& r) { return r.window.isNull(); });
    QList<QWidget*> out;
    for (const RecordWindow& r : m_records)
        if (r.window->isVisible() || r.window->isMinimized())
            out << r.window.data();
    return out;
}

QWidget* CDynViewWindows::BringForward(QWidget* window)
{
    return window ? Activate(window) : nullptr;
}

// True means that no such window is in the way any more, including when none was open. A window
// that refuses to close stays visible and gives false.
bool CDynViewWindows::CloseRecord(std::int64_t rID, int kind)
{
    const int i = FindRecordWindow(rID, kind);
    if (i < 0)
        return true;
    // A guarded copy, not a reference: closing may destroy the window and may change m_records
    // while close() is still running.
    QPointer<QWidget> w = m_records[static_cast<std::size_t>(i)].window;
    w->close();
    return w.isNull() || !w->isVisible();
}

// Closes the windows one by one, starting from the front of the list each time, because closing
// one may remove others. The first that stays visible ends the loop with false, and those behind
// it remain open.
bool CDynViewWindows::CloseAllRecords()
{
    for (;;) {
        std::erase_if(m_records, [](const RecordWindow& r) { return r.window.isNull() || !r.window->isVisible(); });
        if (m_records.empty())
            return true;
        QPointer<QWidget> w = m_records.front().window;
        w->close();
        if (w && w->isVisible())
            return false;
        // A closed window may still exist until Qt deletes it later. Its entry is removed here,
        // but only if it is still the first one.
        if (w && !m_records.empty() && m_records.front().window == w)
            m_records.erase(m_records.begin());
    }
}

// Climbs from any widget to its parents until a record frame or a listed window is met, and gives
// 0 at the top. The list covers windows that are no CRecordSplitFrame because a view's own
// function made them.
std::int64_t CDynViewWindows::GetWindowRecordID(QWidget* wnd) const
{
    for (QWidget* w = wnd; w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CRecordSplitFrame*>(w))
            return frame->RecordID();
        for (const RecordWindow& r : m_records)
            if (r.window == w)
                return r.rID;
    }
    return 0;
}

std::int64_t CDynViewWindows::GetActiveRecordID() const
{
    // The application's main window: the most recently activated top-level frame.
    const HostContext& c = Context();
    QWidget* active = c.mainWindow ? c.mainWindow() : QApplication::activeWindow();
    if (auto* frame = qobject_cast<CRecordSplitFrame*>(active))
        return frame->RecordID();
    // Without the test of active, a null pointer would equal the entry of a window already
    // destroyed, and that record's ID would be returned.
    for (const RecordWindow& r : m_records)
        if (active && r.window == active)
            return r.rID;
    return 0;
}

int CDynViewWindows::FillWindowMenu(QMenu* menu)
{
    // Removes the entries of an earlier fill, recognised by the view id in their data, so that
    // filling again does not double them. An action without data also reads as 0, so isValid()
    // keeps it from being taken for view 0.
    for (int i = 0; i < m_views.GetSize(); ++i) {
        const int id = m_views.GetAt(i).id;
        for (QAction* a : menu->actions())
            if (a->data().toInt() == id && a->data().isValid())
                menu->removeAction(a);
    }
    int n = 0;
    for (int i = 0; i < m_views.GetSize(); ++i) {
        const int id = m_views.GetAt(i).id;
        if (m_views.FindOpenView(id) < 0)
            continue;
        QWidget* w = m_views.GetAt(m_views.Find(id)).hWnd;
        if (!w)
            continue;
        // Only open views with a window count, so the numbers have no gaps: "1. Tasks", "2.
        // Contacts". Long titles are cut to 200 characters.
        QAction* a = menu->addAction(QStringLiteral("%1. %2").arg(++n).arg(w->windowTitle().left(200)));
        a->setData(id);
    }
    return 1;
}

namespace zq::host::views {
// Built on the first call and shared from then on. It is tied to the view registry as it exists at
// that moment; the openers are connected only when Install() is called on it.
CDynViewWindows& ViewWindows()
{
    static CDynViewWindows windows(Reg().views);
    return windows;
}
} // namespace zq::host::views
