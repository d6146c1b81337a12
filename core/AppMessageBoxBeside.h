// AppMessageBoxBeside: a question about what a window shows, asked beside it.
#pragma once

#include <QString>

class QWidget;

// AppMessageBoxCaption's box placed beside `keepInSight` (core/BoxPlacement.h)
// instead of over it, so that what the question is about (a form's typed
// text) stays in sight while the user answers. Answered, recorded and
// logged as every message box is; asked on the user-interface thread only.
int AppMessageBoxBeside(const QString& text, const QString& caption, unsigned style, const QWidget* keepInSight);
