// CTabABaseView (view 43502, the full database list) and CTabABaseSView (view
// 43504, the short one). Registered with the module; their grids of ABASE
// rows come with the database administration.
#pragma once

#include "ui/frames/CFrameView.h"

class CTabABaseView : public CFrameView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTabABaseView(QWidget* parent = nullptr) : CFrameView(parent) {}
};

class CTabABaseSView : public CFrameView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTabABaseSView(QWidget* parent = nullptr) : CFrameView(parent) {}
};
