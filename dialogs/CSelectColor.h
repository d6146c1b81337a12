// Colour choice through the desktop's colour dialog (custom colours shown,
// any colour allowed). Colours are 0x00BBGGRR values.
#pragma once

#include "platform/qtlayer/WinTypes.h"

class CSelectColor {
public:
    // TRUE and `color` = the choice on OK; FALSE and `color` unchanged on Cancel.
    int SelectColor(zq::win::COLORREF& color);
};
