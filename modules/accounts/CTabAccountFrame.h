// CTabAccountFrame: the account manager (view 41514): the account tree
// (CDirAccountView) on the left, the account list (CTabAccountView) on the
// right; the tree walks the membership links (index 10405, a group's
// members are the LINK_REG_ID side) and tells the list of every change of
// its selection.
#pragma once

#include "ui/frames/CDir4Frame.h"

class CTabAccountFrame : public CDir4Frame
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTabAccountFrame(QWidget* parent = nullptr);

protected:
    bool OnCreateClient() override;
};
