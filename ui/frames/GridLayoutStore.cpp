// A list view's grid layout loaded from and saved to the layout file.
#include "ui/frames/GridLayoutStore.h"

#include "core/CIniFile.h"
#include "protocol/DynMessageTables.h"
#include "ui/grid/CExtGrid.h"

// Loading and saving both take their section from here, so a layout is found again only when both
// calls resolve to the same ID.
QString ViewLayoutSection(s_DynServices* services, QWidget* view, int viewID)
{
    int id = services && services->GetViewID ? services->GetViewID(view) : 0;
    // A host answer of 0 counts as no ID: with 0 from the host and viewID 120, section 120 is
    // asked for.
    if (id == 0)
        id = viewID;
    QString section;
    if (services && services->GetViewSection)
        services->GetViewSection(&section, id);
    return section;
}

void LoadViewGridLayout(CExtGrid& grid, s_DynServices* services, QWidget* view, int viewID)
{
    const CIniFile ini(zq::dyn::GuiIniPath(services));
    grid.LoadLayout(ini, ViewLayoutSection(services, view, viewID));
}

void SaveViewGridLayout(CExtGrid& grid, s_DynServices* services, QWidget* view, int viewID)
{
    CIniFile ini(zq::dyn::GuiIniPath(services));
    grid.SaveLayout(ini, ViewLayoutSection(services, view, viewID));
}
