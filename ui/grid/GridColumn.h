// Making a column of a list's definition table in one line.
#pragma once

#include "ui/grid/GridTypes.h"

#include <QString>

namespace zq::grid {

// Title, header picture (-1 none), domain, width in twips, editable, and the
// domain's flags; the rest as a default column has it.
inline s_GridColumn MakeGridColumn(const char16_t* title, int image, int domain, int width, bool editable, int flags = 0)
{
    s_GridColumn c;
    c.SetTitle(QString::fromUtf16(title));
    c.image = image;
    c.domain = domain;
    c.width = width;
    c.editable = editable ? 1 : 0;
    c.flags = flags;
    return c;
}

} // namespace zq::grid
