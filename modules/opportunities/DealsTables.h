// What the opportunities module offers the host: its functions and views,
// registered when a request names them, and the numbers they share.
#pragma once

#include "catalogue/TableIds.h"
#include "protocol/DynProtocol.h"

#include <cstdint>

namespace zq::deals {

// Views; a function of the same ID opens the view.
inline constexpr int ManagerViewID = 42500;
inline constexpr int RelatedViewID = 42501;
inline constexpr int RecordFormViewID = 42502;
inline constexpr int ProductClassesViewID = 42504;
// Functions routed to the active view.
inline constexpr int NewOpportunityFunction = 42503;
inline constexpr int CompleteFunction = 42505;
// Links of an opportunity: its responsible person and its client account.
inline constexpr std::int64_t ResponsibleRelation = 3791;
inline constexpr std::int64_t ClientRelation = 3792;
// The index list whose elements are the states of an opportunity.
inline constexpr int StatusList = 1;

// Ended by a function of ID 0.
extern const s_DynFunction DealsFunctions[];
// Ended by a view with an empty name.
extern const s_DynView DealsViews[];

} // namespace zq::deals
