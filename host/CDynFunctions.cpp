// CDynFunctions: registration, placements, running and menu filling.
#include "host/CDynFunctions.h"

#include "host/CDynView.h"
#include "host/HostErrors.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"

#include "platform/qtlayer/CommandRouting.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

using namespace zq::host;

// Keeps a registry of functions by ID and a separate list of placements that say under which
// parent, in which kind of menu and for which view a function shows. Functions and views have to
// be registered before a placement that names them. The menu fills select placements with
// GetPlaces and hand plain items to AppendMenuItem, which asks Execute in query mode or the
// target's command routing for the state. FillPopupMenu builds its whole tree at once, while
// FillMenu builds one level and maps each submenu for a later fill. Execute opens a view or runs a
// callback and reports a CException instead of passing it on.
bool CDynFunctions::Add(const s_DynFunction* function)
{
    const int i = Find(function->id);
    if (i >= 0) {
        zq::RootLog().LogSource(QStringLiteral("CDynFunctions::Add"), LogLevel::Warning, u"Function ID %i (%s) already exists as '%s'",
                                function->id, zq::dyn::Text(function->name),
                                zq::dyn::Text(m_functions[static_cast<std::size_t>(i)].name));
        return false;
    }
    // Runs before anything is stored, so an exception from here leaves the function unregistered.
    if (function->flags & DYNFUNC_VIEW)
        m_views.FindView(function->id);
    s_DynFunction copy = *function;
    // Makes AppendMenuItem ask Execute about views and submenus, which answers 1 for them. Without
    // the flag they would be looked up as commands in the target's routing.
    if (copy.flags & (DYNFUNC_VIEW | DYNFUNC_SUBMENU))
        copy.flags |= DYNFUNC_QUERY;
    m_index.emplace(copy.id, static_cast<int>(m_functions.size()));
    m_functions.push_back(copy);
    return true;
}

bool CDynFunctions::Add(const s_DynFunctionPlace* place)
{
    // A placement whose function, parent or view is not registered (its
    // module is not loaded) is logged and skipped; the installation runs
    // with what is there.
    const QString source = QStringLiteral("CDynFunctions::Add");
    // These checks let the fill loops use Get on a placement's function without testing for an
    // unknown ID. A parentID of 0 means the top level and needs no function.
    const bool functionMissing = Find(place->functionID) < 0;
    if (functionMissing || (place->parentID != 0 && Find(place->parentID) < 0)) {
        zq::RootLog().LogSource(source, LogLevel::Warning, u"Function with ID %i does not exist",
                                functionMissing ? place->functionID : place->parentID);
        return false;
    }
    if (place->viewID != 0 && m_views.Find(place->viewID) < 0) {
        zq::RootLog().LogSource(source, LogLevel::Warning, u"View with ID %i does not exist", place->viewID);
        return false;
    }
    m_places.push_back(*place);
    return true;
}

int CDynFunctions::Find(int id) const
{
    const auto it = m_index.find(id);
    return it == m_index.end() ? -1 : it->second;
}

// An unknown ID gives an empty record with id 0, which Execute tests for. The result is a copy, so
// it stays good when a running callback registers more functions and the vector moves.
s_DynFunction CDynFunctions::Get(int id) const
{
    const int i = Find(id);
    if (i < 0)
        return s_DynFunction {};
    return m_functions[static_cast<std::size_t>(i)];
}

void CDynFunctions::GetPlaces(int parentID, int placeMask, int viewID, std::vector<s_DynFunctionPlace>& out) const
{
    for (const auto& p : m_places) {
        // Zero is a wildcard on both sides for the view: a query for view 0 takes placements of
        // every view, and a placement with view 0 fits every query. For the parent only the
        // query's 0 is one, so parentID 0 returns nested placements as well as top-level ones.
        if ((parentID == 0 || p.parentID == parentID) && (p.places & placeMask) && (viewID == 0 || p.viewID == 0 || p.viewID == viewID))
            out.push_back(p);
    }
}

// Follows the order of the placements, and a function placed twice under the mask is returned
// twice.
std::vector<s_DynFunction> CDynFunctions::GetByPlace(int placeMask) const
{
    std::vector<s_DynFunction> out;
    for (const auto& p : m_places) {
        if (p.places & placeMask)
            out.push_back(Get(p.functionID));
    }
    return out;
}

bool CDynFunctions::IsOnToolWindow(int id) const
{
    for (const auto& p : m_places) {
        if (p.functionID == id && (p.places & DYNPLACE_TOOL))
            return true;
    }
    return false;
}

void CDynFunctions::ReportError(const QString& message) const
{
    zq::RootLog().LogSource(QStringLiteral("CDynFunctions::Execute"), LogLevel::Error, u"%s", message);
    if (m_report)
        m_report(message);
    else
        AppMessageBox(message, MB_ICONERROR);
}

// The flags are tried in the order view, callback, submenu, and the first that is set decides. The
// return value tells whether the function was dealt with here, not whether it succeeded: a view
// that failed to open still gives true. False leaves the command to the caller.
bool CDynFunctions::Execute(int id, s_DynFunctionParam* param)
{
    const s_DynFunction f = Get(id);
    if (f.id == 0)
        return false;
    if (f.flags & DYNFUNC_VIEW) {
        if (param->mode == DYNMODE_QUERY) {
            param->result = 1;
        } else if (param->mode == DYNMODE_RUN) {
            if (qApp)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            try {
                m_views.OpenView(f.id);
            } catch (const CException& e) {
                // A mouse grab left over from the failed opening would keep clicks from reaching
                // the error message.
                if (QWidget* grabber = QWidget::mouseGrabber())
                    grabber->releaseMouse();
                ReportError(e.GetMessage());
            }
            if (qApp)
                QApplication::restoreOverrideCursor();
        }
        return true;
    }
    if (f.flags & DYNFUNC_CALLBACK) {
        if (f.callback) {
            try {
                f.callback(param);
            } catch (const CUserException& e) {
                // The user has been told already: only the log hears of it.
                zq::RootLog().LogSource(QStringLiteral("CDynFunctions::Execute"), LogLevel::Info, u"Function %i ended: %s", id,
                                        e.GetMessage());
            } catch (const CException& e) {
                ReportError(e.GetMessage());
            }
        }
        return true;
    }
    if (f.flags & DYNFUNC_SUBMENU) {
        if (param->mode == DYNMODE_QUERY) {
            // A submenu can only be queried; running one falls through to false.
            param->result = 1;
            return true;
        }
        return false;
    }
    return false;
}

bool CDynFunctions::NeedsRow(const s_DynFunction& function, int parentID)
{
    // The host's "&New" submenu and "&Add existing" (HostAnswer.cpp): the kinds
    // of New make a record, Add existing links one.
    constexpr int NewSubmenu = 33086, AddExisting = 33062;
    if (parentID == NewSubmenu || function.id == AddExisting)
        return false;
    // A function that opens a view or runs its own callback answers for
    // itself; the others are the view's commands, which act on its rows.
    return !(function.flags & (DYNFUNC_VIEW | DYNFUNC_CALLBACK | DYNFUNC_QUERY));
}

void CDynFunctions::AppendMenuItem(QMenu* menu, const s_DynFunction& function, s_DynFunctionParam* param, bool needsRow)
{
    const QString name = zq::dyn::Text(function.name);
    if (function.flags & DYNFUNC_QUERY) {
        param->mode = DYNMODE_QUERY;
        // Reset for each item, because one `param` serves the whole menu. A callback that leaves
        // it at 0, or throws before setting it, keeps its item out of the menu.
        param->result = 0;
        param->functionID = function.id;
        Execute(function.id, param);
        if (param->result == 0)
            return;
        QAction* action = menu->addAction(name);
        action->setData(function.id);
        // An answer of 0 has already dropped the item, 1 shows it enabled, and another value such
        // as 2 shows it disabled.
        action->setEnabled(param->result == 1);
        return;
    }
    QAction* action = menu->addAction(name);
    action->setData(function.id);
    bool enabled = false;
    // The injected query goes first, and the target is asked directly only without one. If neither
    // applies, the item stays disabled.
    if (m_stateQuery) {
        if (!m_stateQuery(param->target, function.id, enabled))
            enabled = false; // no handler anywhere in the routing
    } else if (auto* target = dynamic_cast<zq::win::CmdTarget*>(param->target)) {
        zq::win::CmdState state;
        enabled = zq::win::targetState(*target, static_cast<zq::win::UINT>(function.id), state) && state.enabled;
    }
    action->setEnabled(enabled && !needsRow);
}

void CDynFunctions::MapSubmenu(QMenu* menu, int functionID)
{
    m_submenus[menu] = Submenu {menu, functionID};
}

bool CDynFunctions::FillMenu(QMenu* menu, s_DynFunctionParam* param)
{
    const auto it = m_submenus.find(menu);
    // The map is keyed by address, so a new menu can turn up where a deleted one was. The QPointer
    // is null then, and the stale entry isn't taken for the new menu.
    if (it == m_submenus.end() || !it->second.menu)
        return false;
    // Copied out because MapSubmenu below may rehash m_submenus and invalidate `it`.
    const int parent = it->second.functionID;
    // Submenus created by the previous fill go with the items.
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu())
            sub->deleteLater();
    }
    menu->clear();
    std::vector<s_DynFunctionPlace> places;
    GetPlaces(parent, DYNPLACE_MENU, 0, places);
    for (const auto& p : places) {
        const s_DynFunction f = Get(p.functionID);
        if (f.flags & DYNFUNC_SUBMENU) {
            QMenu* sub = menu->addMenu(zq::dyn::Text(f.name));
            // The submenu stays empty for now: FillMenu fills it when called with it, using the
            // function ID mapped here as the parent.
            MapSubmenu(sub, f.id);
        } else if (f.id == DYNFUNCID_SEPARATOR) {
            menu->addSeparator();
        } else {
            AppendMenuItem(menu, f, param);
        }
    }
    // The submenus dropped above still exist at this point, since deleteLater waits for the event
    // loop. Their entries go in a later purge.
    PurgeSubmenus();
    return true;
}

void CDynFunctions::FillPopupMenu(QMenu* menu, int parentID, int viewID, bool exact, s_DynFunctionParam* param,
                                  bool forNoRow)
{
    std::vector<s_DynFunctionPlace> places;
    GetPlaces(parentID, DYNPLACE_POPUP, viewID, places);
    for (const auto& p : places) {
        // Matters for parentID 0, which GetPlaces treats as a wildcard: `exact` then keeps only
        // the placements that are really at the top level.
        if (exact && p.parentID != parentID)
            continue;
        const s_DynFunction f = Get(p.functionID);
        if (f.flags & DYNFUNC_SUBMENU) {
            QMenu* sub = menu->addMenu(zq::dyn::Text(f.name));
            // Nested menus are filled here and not mapped, so FillMenu refuses them. The
            // placements of submenus must not form a loop, as nothing else ends the recursion.
            FillPopupMenu(sub, f.id, viewID, exact, param, forNoRow);
        } else if (f.id == DYNFUNCID_SEPARATOR) {
            menu->addSeparator();
        } else {
            AppendMenuItem(menu, f, param, forNoRow && NeedsRow(f, parentID));
        }
    }
}

void CDynFunctions::PurgeSubmenus()
{
    std::erase_if(m_submenus, [](const auto& entry) { return entry.second.menu.isNull(); });
}

void CDynFunctions::Info() const
{
    int n = 0;
    for (const auto& f : m_functions) {
        zq::RootLog().LogSource(QStringLiteral("CDynFunctions::Info"), LogLevel::Info, u"%03i:\t%5i\t%s\t%i\t%s\t\t%s", ++n, f.id,
                                zq::dyn::Text(f.name), f.flags, (f.callback ? QStringLiteral("F") : QStringLiteral(" ")), zq::dyn::Text(f.help));
    }
}

// The four go together: the index holds positions in m_functions, and placements rely on their
// functions being there. The state query and the error reporter stay set.
void CDynFunctions::RemoveAll()
{
    m_functions.clear();
    m_index.clear();
    m_places.clear();
    m_submenus.clear();
}

// Takes out the mnemonic marks, so "&New" becomes "New".
QString CDynFunctions::GetPlainName(const s_DynFunction& function)
{
    return zq::dyn::Text(function.name).remove(u'&');
}
