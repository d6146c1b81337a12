// The edition's declaration tables: the registration requests it sends, its
// own submenu functions, the views shown in record windows per object type,
// and the menu tree. Each table ends with an all-zero row.
#pragma once

#include "protocol/DynProtocol.h"

namespace zq::edition {

// Page ID of the "Defaults" preference page.
inline constexpr int DefaultsPageID = 39508;

extern const s_DynMessage EditionRequests[];
extern const s_DynFunction EditionFunctions[];
extern const s_DynViewPlace EditionViewPlaces[];
extern const s_DynFunctionPlace EditionMenuTree[];

// Rows before the terminating zero row.
int RequestCount();
int FunctionCount();
int ViewPlaceCount();
int MenuRowCount();

// The six stored options the edition answers itself (gui.ini, DYNOPTIONS).
extern const char16_t* const EditionStoredOptions[6];

} // namespace zq::edition
