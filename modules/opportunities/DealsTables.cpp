// The function and view tables of the opportunities module.
#include "modules/opportunities/DealsTables.h"

#include "modules/opportunities/COpportunityChildView.h"
#include "modules/opportunities/COpportunityStdView.h"
#include "modules/opportunities/CTabOpportunityView.h"
#include "modules/opportunities/CTabProductClsView.h"

namespace zq::deals {

// The manager and the product classes share their ID with the function that opens them;
// NewOpportunityFunction and CompleteFunction carry no DYNFUNC_VIEW. RelatedViewID and
// RecordFormViewID have no function here.
const s_DynFunction DealsFunctions[] = {
    {ManagerViewID, DYNFUNC_VIEW, u"&Opportunity manager", 74, nullptr, u""},
    {ProductClassesViewID, DYNFUNC_VIEW, u"&Product cls.", 6, nullptr, u""},
    {NewOpportunityFunction, 0, u"&Opportunity", -1, nullptr, u""},
    // No view of this module handles it; registered when some module asks.
    {CompleteFunction, 0, u"&Complete", -1, nullptr, u""},
    {0, 0, u"", 0, nullptr, u""},
};

// A view is named by its meta-object, not by a factory function. Qt creates objects from a
// meta-object through constructors marked Q_INVOKABLE, so a view class added here needs one, as
// CTabProductClsView declares with its parent widget.
const s_DynView DealsViews[] = {
    {ManagerViewID, u"Opportunity manager", 0, &CTabOpportunityView::staticMetaObject, nullptr,
     DYNVIEW_MANAGER | DYNVIEW_WINDOW, nullptr},
    {RelatedViewID, u"Opportunities", 0, &COpportunityChildView::staticMetaObject, nullptr,
     DYNVIEW_CHILD | DYNVIEW_WINDOW, nullptr},
    {RecordFormViewID, u"Note", 0, &COpportunityStdView::staticMetaObject, nullptr, DYNVIEW_RECORD, nullptr},
    {ProductClassesViewID, u"Product cls.", 0, &CTabProductClsView::staticMetaObject, nullptr,
     DYNVIEW_MANAGER | DYNVIEW_WINDOW, nullptr},
    {0, u"", 0, nullptr, nullptr, 0, nullptr},
};

} // namespace zq::deals
