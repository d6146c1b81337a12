// CTabAGroupView: the group list (view 43501). Registered with the module;
// its grid of AGROUP rows comes with the group administration.
#pragma once

#include "ui/frames/CItemFormView.h"

class CTabAGroupView : public CItemFormView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTabAGroupView(QWidget* parent = nullptr) : CItemFormView(parent) {}
};
