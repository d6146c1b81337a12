// The mail note editor: the shared note form with sender and addressees.
#include "modules/notes/CNoteMail2View.h"

CNoteMail2View::CNoteMail2View(QWidget* parent)
    : CNoteFormView(true, parent)
{
}
