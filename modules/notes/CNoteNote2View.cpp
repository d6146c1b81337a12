// The plain note editor: the shared note form without sender and addressees.
#include "modules/notes/CNoteNote2View.h"

CNoteNote2View::CNoteNote2View(QWidget* parent)
    : CNoteFormView(false, parent)
{
}
