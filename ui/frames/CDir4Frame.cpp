// CDir4Frame: the client of a directory manager and its active pane.
#include "ui/frames/CDir4Frame.h"

#include "ui/frames/CExtSplitterWnd.h"
#include "ui/frames/FrameIds.h"

#include <QVBoxLayout>

#include <algorithm>

using namespace zq::frames;

namespace {
constexpr int TreeLeastWidth = 100;
// A name the tree is to show whole at the start ("Correspondence 2026").
constexpr int TreeNameCharacters = 20;
// Two levels of indentation, the picture and the item's margins.
constexpr int TreeItemFrame = 2 * 20 + 16 + 12;
}

CDir4Frame::CDir4Frame(QWidget* parent)
    : QWidget(parent)
{
    m_splitter = new CExtSplitterWnd(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
}

bool CDir4Frame::Create()
{
    if (m_created)
        return true;
    if (!OnCreateClient())
        return false;
    m_created = true;
    // Once the client is complete (the derived frame has told the tree what
    // it shows), the views read their settings and records.
    for (int pane = 0; pane < 2; ++pane) {
        if (CFrameView* view = FirstViewIn(m_splitter->Pane(pane)))
            view->InitialUpdate();
    }
    // The list keeps the room its search row needs: the tree gives way.
    if (QWidget* list = ListPane())
        list->setMinimumWidth(std::max(list->minimumWidth(), list->minimumSizeHint().width()));
    return true;
}

bool CDir4Frame::OnCreateClient()
{
    if (!m_splitter->CreateStatic(TreeLeastWidth, IdFirstPane))
        return false;
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->SetFirstPaneSize(TreeStartWidth());
    if (auto* view = qobject_cast<CFrameView*>(m_splitter->Pane(1)))
        SetActiveView(view, false);
    return true;
}

QWidget* CDir4Frame::TreePane() const
{
    return m_splitter->Pane(0);
}

int CDir4Frame::TreeStartWidth() const
{
    return std::max(TreeLeastWidth, fontMetrics().averageCharWidth() * TreeNameCharacters + TreeItemFrame);
}

QWidget* CDir4Frame::ListPane() const
{
    return m_splitter->Pane(1);
}

void CDir4Frame::SetActiveView(CFrameView* view, bool notify)
{
    m_activeView = view;
    if (CFrameHost* parent = ParentFrame(this))
        parent->SetActiveView(view, false);
    if (view && notify)
        view->setFocus(Qt::OtherFocusReason);
}
