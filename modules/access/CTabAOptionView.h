// CTabAOptionView: the option list (view 43503). Registered with the module;
// its grid of AOPTION rows comes with the option administration.
#pragma once

#include "ui/frames/CFrameView.h"

class CTabAOptionView : public CFrameView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTabAOptionView(QWidget* parent = nullptr) : CFrameView(parent) {}
};
