// CDynView: view and placement registration, lookups, listing.
#include "host/CDynView.h"

#include "host/HostErrors.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"

#include <QMdiArea>
#include <QMdiSubWindow>

using namespace zq::host;

bool CDynView::AddView(const s_DynView* view)
{
    const int i = Find(view->id);
    if (i >= 0) {
        zq::RootLog().LogSource(QStringLiteral("CDynView::AddView"), LogLevel::Warning, u"View with ID %i already exists as '%s'",
                                view->id, zq::dyn::Text(m_views[static_cast<std::size_t>(i)].name));
        return false;
    }
    s_DynView copy = *view;
    // A newly registered view has no window yet; OpenView sets the handle and FindOpenView clears
    // it.
    copy.hWnd = nullptr;
    m_index.emplace(copy.id, static_cast<int>(m_views.size()));
    m_views.push_back(copy);
    // m_windows runs parallel to m_views: the same index must mean the same view in both, so each
    // view gets its empty slot here.
    m_windows.emplace_back();
    return true;
}

int CDynView::Find(int id) const
{
    const auto it = m_index.find(id);
    return it == m_index.end() ? -1 : it->second;
}

// The pointer leads into m_views and is valid only until the next AddView or RemoveAll, as a
// growing vector may move its elements.
s_DynView* CDynView::FindView(int id)
{
    const int i = Find(id);
    if (i < 0) {
        zq::RootLog().LogSource(QStringLiteral("CDynView::FindView"), LogLevel::Error, u"View with ID %i does not exist", id);
        ThrowResource(FormatString(u"View with ID %i does not exist", id));
    }
    return &m_views[static_cast<std::size_t>(i)];
}

int CDynView::AddViewPlace(const s_DynViewPlace* place)
{
    // A view of a module that is not loaded is skipped: the record windows
    // of the type show the views that are there.
    if (Find(place->viewID) < 0) {
        zq::RootLog().LogSource(QStringLiteral("CDynView::AddViewPlace"), LogLevel::Warning,
                                u"View with ID %i does not exist: not placed for object (%I64i:%i)", place->viewID,
                                place->oid, place->otype);
        // Kept so that GetPlacedViews can name the missing view. The entry is not looked at again
        // when the view is registered later, so views have to be added before their places.
        m_skippedPlaces.push_back(*place);
        return 0;
    }
    // The result is the view's ID for a stored place and 0 for a skipped one.
    m_places.push_back(*place);
    return place->viewID;
}

void CDynView::GetPlacedViews(std::int64_t oid, int otype, int mask, CArrayEx<int, int>* out)
{
    // Views are appended to out, so the count at entry is needed to tell whether this call added
    // any.
    const int before = out->GetSize();
    for (const auto& place : m_places) {
        if (place.oid != oid || place.otype != otype)
            continue;
        // Find cannot fail here: AddViewPlace stores only places of known views, and RemoveAll
        // drops views and places together. One common bit is enough: flags 6 match mask 2.
        if (m_views[static_cast<std::size_t>(Find(place.viewID))].flags & mask)
            out->Add(place.viewID);
    }
    // The error below is for requests that include record views and added nothing. If out came in
    // with two entries and still has two, the skipped places are searched; with no match there,
    // the call returns quietly.
    if (!(mask & DYNVIEW_RECORD) || out->GetSize() > before)
        return;
    // No record view at all: name the one whose module is missing.
    for (const auto& place : m_skippedPlaces) {
        if (place.oid != oid || place.otype != otype)
            continue;
        const QString text = FormatString(u"Required view (%i) of object (%I64i:%i) is not available. "
                                          u"Check if all application modules are loaded",
                                          place.viewID, oid, otype);
        AppMessageBox(text, MB_ICONERROR);
        ThrowResource(text);
    }
}

// Gives the view's index while its window is open, else -1. It also tidies up: a window found to
// be gone is forgotten here, so that OpenView creates a new one.
int CDynView::FindOpenView(int id)
{
    const int i = Find(id);
    if (i < 0)
        return -1;
    auto& window = m_windows[static_cast<std::size_t>(i)];
    // A window that was closed and waits for its deletion is gone too (an
    // MDI child whose view frame went with the close holds no widget).
    const auto* child = qobject_cast<const QMdiSubWindow*>(window.data());
    if (window && (window->isHidden() || (child && !child->widget())))
        window = nullptr;
    if (!window) {
        // The handle in the view record must not outlast the window it names.
        m_views[static_cast<std::size_t>(i)].hWnd = nullptr;
        return -1;
    }
    return i;
}

// Brings an open window to the front, or has the opener create one and remembers it. An unknown ID
// raises the error of FindView; without an opener the result is null.
QWidget* CDynView::OpenView(int id)
{
    const int open = FindOpenView(id);
    if (open >= 0) {
        QWidget* w = m_windows[static_cast<std::size_t>(open)];
        w->raise();
        // A minimized window comes back maximized, not in its earlier size.
        if (w->isMinimized())
            w->showMaximized();
        // An MDI child becomes the active child of its frame.
        if (auto* child = qobject_cast<QMdiSubWindow*>(w); child && child->mdiArea())
            child->mdiArea()->setActiveSubWindow(child);
        return w;
    }
    s_DynView* view = FindView(id);
    if (!m_viewOpener) {
        zq::RootLog().LogSource(QStringLiteral("CDynView::OpenView"), LogLevel::Error, u"No view windows in this program (view %i)", id);
        return nullptr;
    }
    QWidget* w = m_viewOpener(*view);
    // When the opener gives no window nothing is recorded, so the next call tries again.
    if (w) {
        // The index has to be looked up here, because open is -1 on this path.
        const int i = Find(id);
        m_windows[static_cast<std::size_t>(i)] = w;
        m_views[static_cast<std::size_t>(i)].hWnd = w;
    }
    return w;
}

QWidget* CDynView::OpenRecord(std::int64_t rID, int kind)
{
    if (!m_recordOpener) {
        zq::RootLog().LogSource(QStringLiteral("CDynView::OpenRecord"), LogLevel::Error, u"No record windows in this program (%I64i)", rID);
        return nullptr;
    }
    // The record window is not noted in m_windows, so each call goes to the opener, which decides
    // about reuse.
    return m_recordOpener(rID, kind);
}

QString CDynView::GetViewSection(int id)
{
    // View 12 gives "VIEW-12".
    return FormatString(u"VIEW-%i", id);
}

int CDynView::Info() const
{
    int n = 0;
    for (const auto& view : m_views)
        zq::RootLog().LogSource(QStringLiteral("CDynView::Info"), LogLevel::Info, u"%03i:\t%5i\t%s", ++n, view.id, zq::dyn::Text(view.name));
    return n;
}

void CDynView::RemoveAll()
{
    // All five containers are emptied together. Places left without their views would make
    // GetPlacedViews index m_views with -1, and leftover windows would no longer line up with
    // newly added views.
    m_views.clear();
    m_windows.clear();
    m_index.clear();
    m_places.clear();
    m_skippedPlaces.clear();
}
