// The views of the account manager and the lists, with their classes.
#include "modules/accounts/ManagerViews.h"

#include "modules/accounts/AccountsTables.h"
#include "modules/accounts/CAccountChildView.h"
#include "modules/accounts/CTabAccountFrame.h"
#include "modules/accounts/CTabAccountView.h"
#include "modules/accounts/CTabGeographicClsLView.h"
#include "modules/accounts/CTabGeographicClsView.h"

#include "protocol/DynMessageTables.h"

namespace zq::accounts {

namespace {

// Holds the table of views that the request below searches. It is static because the host is
// handed pointers to its rows, which thus stay valid after the call. The empty row must stay last,
// as its empty name is what ends the search.
const s_DynView* ManagerViews()
{
    static const s_DynView views[] = {
        zq::dyn::ViewRow(ManagerFrameViewID, u"Account manager", 0, &CTabAccountFrame::staticMetaObject, nullptr,
                         DYNVIEW_MANAGER | DYNVIEW_WINDOW),
        zq::dyn::ViewRow(ManagerViewID, u"Account manager", ManagerMenu, &CTabAccountView::staticMetaObject, nullptr,
                         DYNVIEW_MANAGER | DYNVIEW_WINDOW),
        zq::dyn::ViewRow(LinkedAccountsViewID, u"Accounts", 0, &CAccountChildView::staticMetaObject, nullptr,
                         DYNVIEW_CHILD | DYNVIEW_WINDOW),
        zq::dyn::ViewRow(GeographySearchViewID, u"Geographic cls.", GeographyMenu, &CTabGeographicClsLView::staticMetaObject, nullptr,
                         DYNVIEW_MANAGER | DYNVIEW_WINDOW),
        zq::dyn::ViewRow(GeographyListViewID, u"Geographic cls.", GeographyMenu, &CTabGeographicClsView::staticMetaObject, nullptr,
                         DYNVIEW_MANAGER | DYNVIEW_WINDOW),
        s_DynView {},
    };
    return views;
}

} // namespace

// Looks the requested ID up in the table and hands the matching row to the host.
bool AnswerManagerViewRequest(s_DynServices* services, const s_DynMessage* message)
{
    // No message, or one of another type, is left for other handlers to answer.
    if (!message || message->type != DYNMSG_VIEW)
        return false;
    // A row with an empty name placed earlier would hide all the rows after it.
    for (const s_DynView* v = ManagerViews(); v->name[0] != 0; ++v) {
        if (v->id == message->key.id) {
            // A known view counts as answered even when the host offers no AddView; nothing is
            // registered then.
            if (services && services->AddView)
                services->AddView(v);
            return true;
        }
    }
    return false;
}

} // namespace zq::accounts
