// CNoteMail2View: the editor of mails, phone calls, meetings and posts (view
// 37515): besides what the note editor edits, the sender (none for a
// meeting) and the addressees (the participants of a meeting).
#pragma once

#include "modules/notes/CNoteFormView.h"

class CNoteMail2View : public CNoteFormView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNoteMail2View(QWidget* parent = nullptr);
};
