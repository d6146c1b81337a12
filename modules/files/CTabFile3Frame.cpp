// The file manager's frame.
#include "modules/files/CTabFile3Frame.h"

#include "modules/files/CDirFile3View.h"
#include "modules/files/CTabFile3View.h"
#include "modules/files/FilesTables.h"

#include "ui/frames/CExtSplitterWnd.h"

using namespace zq::files;

CTabFile3Frame::CTabFile3Frame(QWidget* parent)
    : CDir4Frame(parent)
{
    // Only the factories are handed over here; the panes do not exist until the base class's
    // OnCreateClient has run.
    Splitter()->SetPanes([](QWidget* p) -> QWidget* { return new CDirFile3View(p); },
                         [](QWidget* p) -> QWidget* { return new CTabFile3View(p); }, false, false);
    SetViewID(FileManagerFrameID);
}

bool CTabFile3Frame::OnCreateClient()
{
    if (!CDir4Frame::OnCreateClient())
        return false;
    auto* tree = qobject_cast<CDirFile3View*>(TreePane());
    if (!tree)
        return false;
    // Needs both panes, so it comes after the base call. The tree gets the list pane here to
    // report its selection to.
    tree->SetTree(daoJFILE3, FolderContentRelation, 0, ListPane());
    return true;
}
