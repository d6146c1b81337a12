// The code-lists module's two registration tables (its views and the
// functions that open them), its title and the menus of its views.
#pragma once

#include "catalogue/TableIds.h"
#include "protocol/DynProtocol.h"

#include <cstdint>

namespace zq::codelists {

inline constexpr char16_t ModuleTitle[] = u"ZQ Standard, version 1";

// Views (ended by a row with an empty name) and functions (ended by ID 0),
// in the order the host is answered. A row without a view class or open
// function names a view whose window this program does not have yet: the
// host registers it and refuses (and logs) opening it.
extern const s_DynView CodelistsViews[];
extern const s_DynFunction CodelistsFunctions[];
int ViewCount();
int FunctionCount();

// The menus shown with some of the views (the module's menu resources).
inline constexpr std::int32_t MenuTextStrings = 7100;
inline constexpr std::int32_t MenuTranslations = 7101;
// The menu with that ID; null when there is none.
const s_DynMenuResource* FindViewMenu(std::int32_t menuID);

} // namespace zq::codelists
