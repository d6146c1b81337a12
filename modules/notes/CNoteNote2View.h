// CNoteNote2View: the editor of plain notes (view 37517): date, the plainly
// linked records, subject, text and the reminder block.
#pragma once

#include "modules/notes/CNoteFormView.h"

class CNoteNote2View : public CNoteFormView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNoteNote2View(QWidget* parent = nullptr);
};
