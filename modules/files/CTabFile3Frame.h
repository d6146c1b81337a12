// CTabFile3Frame: the file manager (view 38006): the folder tree
// (CDirFile3View) on the left, the document list (CTabFile3View) on the
// right; the tree walks the links of index 10105 (a folder's content is the
// LINK_REG_ID side) and tells the list of every change of its selection.
#pragma once

#include "ui/frames/CDir4Frame.h"

class CTabFile3Frame : public CDir4Frame
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTabFile3Frame(QWidget* parent = nullptr);

protected:
    bool OnCreateClient() override;
};
