// The account manager's frame.
#include "modules/accounts/CTabAccountFrame.h"

#include "modules/accounts/AccountsTables.h"
#include "modules/accounts/CDirAccountView.h"
#include "modules/accounts/CTabAccountView.h"

#include "ui/frames/CExtSplitterWnd.h"

using namespace zq::accounts;

// Each pane is given as a function that builds its view for the parent it receives: the tree
// first, the list second.
CTabAccountFrame::CTabAccountFrame(QWidget* parent)
    : CDir4Frame(parent)
{
    Splitter()->SetPanes([](QWidget* p) -> QWidget* { return new CDirAccountView(p); },
                         [](QWidget* p) -> QWidget* { return new CTabAccountView(p); }, false, false);
    SetViewID(ManagerFrameViewID);
}

bool CTabAccountFrame::OnCreateClient()
{
    // The panes are fetched only after the base has done its part; a left pane of another type
    // makes the creation fail.
    if (!CDir4Frame::OnCreateClient())
        return false;
    auto* tree = qobject_cast<CDirAccountView*>(TreePane());
    if (!tree)
        return false;
    tree->SetTree(daoACCOUNT, GroupMemberRelation, 0, ListPane());
    return true;
}
