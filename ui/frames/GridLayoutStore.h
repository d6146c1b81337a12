// The grid layout of a list view in the layout file (option "guipath"),
// under the section of the view.
#pragma once

#include <QString>

class CExtGrid;
class QWidget;
struct s_DynServices;

// The section of the view's layout: that of the view's own ID as the host
// knows it, else that of `viewID`; empty without services.
QString ViewLayoutSection(s_DynServices* services, QWidget* view, int viewID);
// Reads the grid's layout from, or writes it to, the layout file under the
// view's section.
void LoadViewGridLayout(CExtGrid& grid, s_DynServices* services, QWidget* view, int viewID);
void SaveViewGridLayout(CExtGrid& grid, s_DynServices* services, QWidget* view, int viewID);
