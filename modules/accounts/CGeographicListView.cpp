// What the geographic lists share: the search row, the grid and the list
// commands.
#include "modules/accounts/CGeographicListView.h"

#include "modules/accounts/AccountsModule.h"
#include "modules/accounts/ListViewSupport.h"

#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridSelection.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace zq::accounts;
using zq::win::UINT;

// Provides the common part of lists that show a grid below a row with the Find button. The
// constructor only builds the controls; InitList must follow with the columns of the concrete
// list. The commands New, Refresh and hide are passed on to NewClassification, Refresh and
// HideSelection. The view ID ties together loading the layout, saving it and the context menu, and
// the hide command's id is chosen by each list.
CGeographicListView::CGeographicListView(QWidget* parent, int viewID, UINT hideCommand)
    : CItemFormView(parent)
    , m_grid(new CExtGrid(this))
    , m_find(new QPushButton(QStringLiteral("&Find"), this))
    , m_top(new QHBoxLayout)
    , m_viewID(viewID)
    , m_hideCommand(hideCommand)
{
    zq::win::setCtrlId(m_grid, 10000);
    zq::win::setCtrlId(m_find, 11016);
    m_top->addWidget(m_find);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_top);
    layout->addWidget(m_grid, 1);
    SetListGrid(m_grid);
}

CGeographicListView::~CGeographicListView() = default;

void CGeographicListView::InitList(zq::grid::s_GridColumn* columns)
{
    // The columns are set up before the saved layout is loaded for them.
    InitListGrid(*m_grid, columns);
    LoadListLayout(*m_grid, this, m_viewID);
    // Both the services and the single function may be absent; the list then works without being
    // registered for changes.
    if (s_DynServices* s = State().services; s && s->RegisterChangeWindow)
        s->RegisterChangeWindow(this);
}

std::int64_t CGeographicListView::ListLanguage()
{
    s_DynServices* s = State().services;
    // Yields 0 when no language can be asked for.
    return s && s->GetActualLanguage ? s->GetActualLanguage() : 0;
}

void CGeographicListView::GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current)
{
    zq::grid::GetGridSelection(*m_grid, items, current, 0, 0);
}

int CGeographicListView::Find(int mode, const QString& text)
{
    return zq::grid::FindInGrid(*m_grid, mode, text) ? 1 : 0;
}

bool CGeographicListView::onCommandState(UINT id, zq::win::CmdState& state)
{
    // Enabled whatever the selection is. These are the same four ids that onCommand handles, so a
    // command added there needs its entry here too.
    if (id == zq::frames::CmdNew || id == zq::frames::CmdRefresh || id == m_hideCommand || id == zq::frames::CmdSaveLayout) {
        state.enabled = true;
        return true;
    }
    return CItemFormView::onCommandState(id, state);
}

bool CGeographicListView::onCommand(UINT id)
{
    if (id == zq::frames::CmdNew) {
        NewClassification();
        return true;
    }
    if (id == zq::frames::CmdRefresh) {
        Refresh();
        return true;
    }
    // The id is a member set at construction, not a constant, so it could not be a case label of a
    // switch.
    if (id == m_hideCommand) {
        HideSelection();
        return true;
    }
    if (id == zq::frames::CmdSaveLayout) {
        SaveListLayout(*m_grid, this, m_viewID);
        return false;  // the frame saves its own layout too
    }
    return CItemFormView::onCommand(id);
}

bool CGeographicListView::OnContextMenu(const QPoint& globalPos)
{
    ShowListMenu(*m_grid, this, globalPos, m_viewID, 0);
    return true;
}

zq::win::LRESULT CGeographicListView::windowProc(UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    // Answered here, so the base class does not get to see this message.
    if (msg == zq::win::WM_GRID_ROWCHANGE)
        return 0;  // any row may become current
    return CItemFormView::windowProc(msg, wParam, lParam);
}
