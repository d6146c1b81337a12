// CDynFunctions: the function registry (hashed by ID), the placements of
// functions in menus, context menus and the tool window, running functions,
// and filling the dynamic submenus (QMenu) when they open.
#pragma once

#include "protocol/DynProtocol.h"

#include <QPointer>

#include <functional>
#include <unordered_map>
#include <vector>

class CDynView;
class QMenu;

class CDynFunctions
{
public:
    // Whether some stage of the target's command routing handles the command
    // (and whether it is enabled); false means the item is shown disabled.
    // Without one, a target that is a command target answers for itself.
    using CommandStateQuery = std::function<bool(QWidget* target, int commandID, bool& enabled)>;
    // Reports an exception from a view opening or a callback to the user.
    using ErrorReporter = std::function<void(const QString& message)>;

    explicit CDynFunctions(CDynView& views) : m_views(views) {}

    bool Add(const s_DynFunction* function);
    // FALSE (logged, nothing stored) for an unknown function, parent or view.
    bool Add(const s_DynFunctionPlace* place);
    int Find(int id) const;
    s_DynFunction Get(int id) const;
    void GetPlaces(int parentID, int placeMask, int viewID, std::vector<s_DynFunctionPlace>& out) const;
    std::vector<s_DynFunction> GetByPlace(int placeMask) const;
    bool IsOnToolWindow(int id) const;
    bool Execute(int id, s_DynFunctionParam* param);

    // The item of a function, enabled as the function or the target's
    // command routing answers; `needsRow` of a menu for no row shows it disabled.
    void AppendMenuItem(QMenu* menu, const s_DynFunction& function, s_DynFunctionParam* param, bool needsRow = false);
    void MapSubmenu(QMenu* menu, int functionID);
    bool FillMenu(QMenu* menu, s_DynFunctionParam* param);
    // A right-click menu of the functions placed for the view; one made for
    // no row of a list (`forNoRow`) offers what needs none (NeedsRow).
    void FillPopupMenu(QMenu* menu, int parentID, int viewID, bool exact, s_DynFunctionParam* param, bool forNoRow = false);
    void PurgeSubmenus();
    int SubmenuCount() const { return static_cast<int>(m_submenus.size()); }

    void Info() const;
    void RemoveAll();

    int GetSize() const { return static_cast<int>(m_functions.size()); }
    const s_DynFunction& GetAt(int index) const { return m_functions.at(static_cast<std::size_t>(index)); }
    int GetPlaceCount() const { return static_cast<int>(m_places.size()); }

    void SetCommandStateQuery(CommandStateQuery query) { m_stateQuery = std::move(query); }
    void SetErrorReporter(ErrorReporter reporter) { m_report = std::move(reporter); }

    static QString GetPlainName(const s_DynFunction& function);
    // Whether a right-click menu made for no row of a list shows the function
    // (placed under `parentID`) disabled: it is one of the view's commands,
    // which act on its rows, and neither makes nor links a record.
    static bool NeedsRow(const s_DynFunction& function, int parentID);

private:
    void ReportError(const QString& message) const;

    CDynView& m_views;
    std::vector<s_DynFunction> m_functions;
    std::unordered_map<int, int> m_index;
    std::vector<s_DynFunctionPlace> m_places;
    struct Submenu {
        QPointer<QMenu> menu;
        int functionID;
    };
    std::unordered_map<const QMenu*, Submenu> m_submenus;
    CommandStateQuery m_stateQuery;
    ErrorReporter m_report;
};
