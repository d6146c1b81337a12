// COpportunityChildView: the pane "Opportunities" in the record windows of
// accounts. Its list of the account's opportunities comes with the full view;
// this pane holds its place.
#pragma once

#include "ui/frames/CFrameView.h"

class COpportunityChildView : public CFrameView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit COpportunityChildView(QWidget* parent = nullptr);
};
