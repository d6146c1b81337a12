// The function and view tables of the access administration module.
#include "modules/access/GuardTables.h"

#include "modules/access/CTabABaseView.h"
#include "modules/access/CTabAGroupView.h"
#include "modules/access/CTabAOptionView.h"
#include "modules/access/CTabAUserView.h"
#include "modules/access/CUserEditView.h"

#include "protocol/DynMessageTables.h"

namespace zq::guard {

namespace {

// A command routed to the active view (flags 0), without a picture.
constexpr s_DynFunction CommandRow(std::int32_t id, const char16_t* name)
{
    // Starts as a view's function row with -1 for the picture; the flags are then overwritten, so
    // whatever ViewFunctionRow put there does not count.
    s_DynFunction f = zq::dyn::ViewFunctionRow(id, name, -1);
    f.flags = 0;
    return f;
}

constexpr int ListFlags = DYNVIEW_MANAGER | DYNVIEW_WINDOW;
constexpr int FormFlags = DYNVIEW_RECORD | DYNVIEW_WINDOW;

} // namespace

// Built at the first call and kept, so the returned pointer stays valid. No count is returned: the
// empty last row must stay last. The five list rows use the same IDs as rows in GuardViews, so a
// new list needs an entry in both tables, while the two command rows have no view.
const s_DynFunction* GuardFunctions()
{
    static const s_DynFunction functions[] = {
        zq::dyn::ViewFunctionRow(UserListID, u"&User list", 69),
        zq::dyn::ViewFunctionRow(GroupListID, u"&Group list", 69),
        zq::dyn::ViewFunctionRow(DatabaseListID, u"&Database list", 69),
        zq::dyn::ViewFunctionRow(DatabaseShortListID, u"&Database list", 69),
        zq::dyn::ViewFunctionRow(OptionListID, u"&Option list", 69),
        CommandRow(NewUserID, u"&User"),
        CommandRow(NewGroupID, u"&Group"),
        s_DynFunction {},
    };
    return functions;
}

const s_DynView* GuardViews()
{
    // The two database lists share a title and differ by ID and class. UserFormID appears here
    // only, without a function row.
    static const s_DynView views[] = {
        zq::dyn::ViewRow(UserListID, u"User list", 0, &CTabAUserView::staticMetaObject, nullptr, ListFlags),
        zq::dyn::ViewRow(GroupListID, u"Group list", 0, &CTabAGroupView::staticMetaObject, nullptr, ListFlags),
        zq::dyn::ViewRow(DatabaseListID, u"Database list", 0, &CTabABaseView::staticMetaObject, nullptr, ListFlags),
        zq::dyn::ViewRow(DatabaseShortListID, u"Database list", 0, &CTabABaseSView::staticMetaObject, nullptr,
                         ListFlags),
        zq::dyn::ViewRow(OptionListID, u"Option list", 0, &CTabAOptionView::staticMetaObject, nullptr, ListFlags),
        zq::dyn::ViewRow(UserFormID, u"User", 0, &CUserEditView::staticMetaObject, nullptr, FormFlags),
        s_DynView {},
    };
    return views;
}

} // namespace zq::guard
