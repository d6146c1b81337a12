// The function and view tables of the access administration module.
#include "modules/access/GuardTables.h"

#include "modules/access/CTabABaseView.h"
#include "modules/access/CTabAGroupView.h"
#include "modules/access/CTabAOptionView.h"
#include "modules/access/CTabAUserView.h"
#include "modules/access/CUserEditView.h"

namespace zq::guard {

namespace {

template <std::size_t N>
constexpr void CopyName(char16_t (&to)[N], const char16_t* name)
{
    for (std::size_t i = 0; i + 1 < N && name[i] != 0; ++i)
        to[i] = name[i];
}

constexpr s_DynFunction FunctionRow(std::int32_t id, const char16_t* name, std::int32_t image, std::int32_t flags)
{
    s_DynFunction f {};
    f.id = id;
    f.flags = flags;
    CopyName(f.name, name);
    f.image = image;
    return f;
}

// A command routed to the active view (flags 0), without a picture.
constexpr s_DynFunction CommandRow(std::int32_t id, const char16_t* name)
{
    return FunctionRow(id, name, -1, 0);
}

constexpr int ListFlags = DYNVIEW_MANAGER | DYNVIEW_WINDOW;
constexpr int FormFlags = DYNVIEW_RECORD | DYNVIEW_WINDOW;

} // namespace

const s_DynFunction* GuardFunctions()
{
    static const s_DynFunction functions[] = {
        FunctionRow(UserListID, u"&User list", 69, DYNFUNC_VIEW),
        FunctionRow(GroupListID, u"&Group list", 69, DYNFUNC_VIEW),
        FunctionRow(DatabaseListID, u"&Database list", 69, DYNFUNC_VIEW),
        FunctionRow(DatabaseShortListID, u"&Database list", 69, DYNFUNC_VIEW),
        FunctionRow(OptionListID, u"&Option list", 69, DYNFUNC_VIEW),
        CommandRow(NewUserID, u"&User"),
        CommandRow(NewGroupID, u"&Group"),
        s_DynFunction {},
    };
    return functions;
}

const s_DynView* GuardViews()
{
    static const s_DynView views[] = {
        zq::dyn::ViewOfClass(UserListID, u"User list", &CTabAUserView::staticMetaObject, ListFlags),
        zq::dyn::ViewOfClass(GroupListID, u"Group list", &CTabAGroupView::staticMetaObject, ListFlags),
        zq::dyn::ViewOfClass(DatabaseListID, u"Database list", &CTabABaseView::staticMetaObject, ListFlags),
        zq::dyn::ViewOfClass(DatabaseShortListID, u"Database list", &CTabABaseSView::staticMetaObject, ListFlags),
        zq::dyn::ViewOfClass(OptionListID, u"Option list", &CTabAOptionView::staticMetaObject, ListFlags),
        zq::dyn::ViewOfClass(UserFormID, u"User", &CUserEditView::staticMetaObject, FormFlags),
        s_DynView {},
    };
    return views;
}

} // namespace zq::guard
