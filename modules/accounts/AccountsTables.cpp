// The function and view tables of the accounts module.
#include "modules/accounts/AccountsTables.h"

#include "modules/accounts/CAccountCompanyView.h"
#include "modules/accounts/CAccountEmployeeView.h"
#include "modules/accounts/CAccountGroupView.h"
#include "modules/accounts/CAccountMoreView.h"
#include "modules/accounts/CAccountPersonView.h"
#include "modules/accounts/CAccountSimpleView.h"

#include "protocol/DynMessageTables.h"

namespace zq::accounts {

int KindOfNewAccountCommand(int command)
{
    switch (command) {
    case NewSimpleFunction:
        return SimpleAccount;
    case NewCompanyFunction:
        return CompanyAccount;
    case NewPersonFunction:
        return PersonAccount;
    case NewGroupFunction:
        return GroupAccount;
    default:
        return 0;
    }
}

const s_DynFunction AccountsFunctions[] = {
    {ManagerFrameViewID, DYNFUNC_VIEW, u"Account manager", 46, nullptr, u""},
    {GeographyListViewID, DYNFUNC_VIEW, u"Geographic cls.", 6, nullptr, u""},
    {GeographySearchViewID, DYNFUNC_VIEW, u"Geographic cls.", 6, nullptr, u""},
    {NewSimpleFunction, 0, u"&Simple account", -1, nullptr, u""},
    {NewCompanyFunction, 0, u"&Company account", -1, nullptr, u""},
    {NewPersonFunction, 0, u"&Person account", -1, nullptr, u""},
    {NewGroupFunction, 0, u"&Group account", -1, nullptr, u""},
    {0, 0, u"", 0, nullptr, u""},
};

const s_DynView AccountsViews[] = {
    {ManagerFrameViewID, u"Account manager", 0, nullptr, nullptr, DYNVIEW_MANAGER | DYNVIEW_WINDOW, nullptr},
    {ManagerViewID, u"Account manager", ManagerMenu, nullptr, nullptr, DYNVIEW_MANAGER | DYNVIEW_WINDOW, nullptr},
    {SimpleFormViewID, u"Simple account", 0, &CAccountSimpleView::staticMetaObject, nullptr, DYNVIEW_RECORD, nullptr},
    {PersonFormViewID, u"Person account", 0, &CAccountPersonView::staticMetaObject, nullptr, DYNVIEW_RECORD, nullptr},
    {CompanyFormViewID, u"Company account", 0, &CAccountCompanyView::staticMetaObject, nullptr, DYNVIEW_RECORD, nullptr},
    {GroupFormViewID, u"Group account", 0, &CAccountGroupView::staticMetaObject, nullptr, DYNVIEW_RECORD, nullptr},
    {LinkedAccountsViewID, u"Accounts", 0, nullptr, nullptr, DYNVIEW_CHILD | DYNVIEW_WINDOW, nullptr},
    {MorePageViewID, u"More", 0, &CAccountMoreView::staticMetaObject, nullptr, DYNVIEW_RECORD, nullptr},
    {EmployeePageViewID, u"Employee", 0, &CAccountEmployeeView::staticMetaObject, nullptr, DYNVIEW_RECORD, nullptr},
    {GeographyListViewID, u"Geographic cls.", GeographyMenu, nullptr, nullptr, DYNVIEW_MANAGER | DYNVIEW_WINDOW, nullptr},
    {GeographySearchViewID, u"Geographic cls.", GeographyMenu, nullptr, nullptr, DYNVIEW_MANAGER | DYNVIEW_WINDOW, nullptr},
    {0, u"", 0, nullptr, nullptr, 0, nullptr},
};

namespace {

constexpr s_DynMenuItem ManagerItems[] = {{38699, u"&Hide"}, {0, nullptr}};
constexpr s_DynMenuItem GeographyItems[] = {
    {38699, u"&Hide"}, {38617, u"Check parents"}, {38618, u"Show element tree"}, {0, nullptr}};
constexpr s_DynMenuPopup ManagerPopups[] = {{u"E&xtras", ManagerItems}, {nullptr, nullptr}};
constexpr s_DynMenuPopup GeographyPopups[] = {{u"E&xtras", GeographyItems}, {nullptr, nullptr}};
constexpr s_DynMenuResource Menus[] = {{ManagerMenu, ManagerPopups}, {GeographyMenu, GeographyPopups}, {0, nullptr}};

} // namespace

const s_DynMenuResource* FindViewMenu(std::int32_t menuID)
{
    return zq::dyn::FindMenuIn(Menus, menuID);
}

} // namespace zq::accounts
