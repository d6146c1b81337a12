// What the host gives the user-interface framework once it is connected:
// the RID conversions of the grid (drag of records, Find RID) through the
// facade, the drag formats of the shared variables "ddrid" and "ddridinfo",
// the column choice of "Select columns" through the "Select views" dialog,
// the function registry's filling of the record windows' menus, and the
// removal of new records closed untouched.
#pragma once

class CDynDatabase;

namespace zq::host::views {

void InstallFrameHooks(CDynDatabase* facade);
void RemoveFrameHooks();

} // namespace zq::host::views
