// The shared behaviour of the database and option lists.
#include "modules/access/CAdminTableView.h"

#include "modules/access/AdminRule.h"
#include "modules/access/GridSetup.h"
#include "modules/access/GuardModule.h"

#include "catalogue/CDataAccessObject.h"
#include "core/AppMessageBox.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/GridFunctionMenu.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridCommands.h"
#include "ui/grid/GridSelection.h"

#include <QVBoxLayout>

#include <algorithm>

using zq::win::UINT;
using namespace zq::frames;

// Gives a list view its grid, keys and commands, while the derived class supplies the table, the
// row filling and the handling of new records and edits. LoadKeys reads the ids into m_keys and
// Refresh fills the grid from them, so keys must be loaded before a refresh can show anything.
// m_keys and the grid rows are kept in step whenever a row is added, dropped or deleted. Changes
// made through the grid or the commands pass the administrator check first.
CAdminTableView::CAdminTableView(QWidget* parent)
    : CFrameView(parent)
{
    m_layout = new QVBoxLayout(this);
    m_grid = new CExtGrid(this);
    zq::win::setCtrlId(m_grid, 10001);
}

void CAdminTableView::SetUp(const std::vector<zq::grid::s_GridColumn>& columns)
{
    m_layout->addWidget(m_grid, 1);
    zq::guard::SetUpGrid(*m_grid, this, columns, 700, true);
    // The database and option lists show their functions on any right click.
    InstallGridFunctionMenu(zq::guard::State().services, *m_grid, this, zq::frames::FunctionMenuAt::Anywhere);
}

void CAdminTableView::LoadKeys(CDynDatabase& facade)
{
    CExtIDArray ids;
    Table(facade).GetIDs(facade.m_database, ids);
    // Replaces the whole list and sorts it by id; the grid itself does not change until Refresh.
    m_keys.assign(ids.begin(), ids.end());
    std::sort(m_keys.begin(), m_keys.end());
}

void CAdminTableView::Refresh()
{
    CDynDatabase* facade = zq::guard::Facade();
    if (!facade)
        return;
    // A copy, because FillRowOrDrop erases vanished keys from m_keys while the refill is still
    // going through the list.
    const std::vector<std::int64_t> keys = m_keys;
    zq::guard::RefillGrid(*m_grid, keys, [this, facade](int row) { return FillRowOrDrop(*facade, row); });
}

bool CAdminTableView::FillRowOrDrop(CDynDatabase& facade, int row)
{
    if (FillRow(facade, row))
        return true;
    // A row that is gone leaves the list and the grid.
    const std::int64_t key = m_grid->Data().GetRow(row).key;
    m_keys.erase(std::remove(m_keys.begin(), m_keys.end(), key), m_keys.end());
    m_grid->RemoveRow(row);
    return false;
}

void CAdminTableView::AppendRow(std::int64_t key)
{
    CDynDatabase* facade = zq::guard::Facade();
    if (!facade)
        return;
    // The key is kept only once and goes to the end, out of the sorted order until LoadKeys runs
    // again. It is added before the row is filled, so a failed fill takes it out again.
    if (std::find(m_keys.begin(), m_keys.end(), key) == m_keys.end())
        m_keys.push_back(key);
    zq::guard::AppendGridRow(*m_grid, key, [this, facade](int row) { return FillRowOrDrop(*facade, row); });
}

bool CAdminTableView::RequireAdministrator(CDynDatabase& facade, const char* operation)
{
    // metaObject() is virtual, so the log source names the derived class, for example
    // "SomeView::Delete" for a class SomeView.
    return zq::guard::RequireAdministrator(&facade, QString::fromLatin1(metaObject()->className()) +
                                                        QStringLiteral("::") + QString::fromLatin1(operation));
}

void CAdminTableView::DeleteCurrent(CDynDatabase& facade)
{
    const int row = m_grid->GetCurRow();
    // The row is tested first, so without a current row nothing happens and no refusal is shown.
    if (!m_grid->Data().IsValidRow(row) || !RequireAdministrator(facade, "Delete"))
        return;
    if (AppMessageBox(QStringLiteral("Do you really want to delete selected record ?"), MB_OKCANCEL) != IDOK)
        return;
    const std::int64_t key = m_grid->Data().GetRow(row).key;
    // A refused deletion was reported by the table object; the row stays.
    if (!Table(facade).Delete(facade.m_database, key))
        return;
    m_keys.erase(std::remove(m_keys.begin(), m_keys.end(), key), m_keys.end());
    m_grid->RemoveRow(row);
}

void CAdminTableView::FindTextCommand()
{
    // Again and again from the cell found, until Cancel or nothing more.
    while (m_findText.Enter(QString(), 0)) {
        if (!zq::grid::FindInGrid(*m_grid, 2, m_findText.Get())) {
            AppMessageBox(QStringLiteral("String '%1' was not found").arg(m_findText.Get()));
            return;
        }
    }
}

zq::win::LRESULT CAdminTableView::windowProc(UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    if (msg == zq::win::WM_GRID_CELLCHANGED) {
        // wParam carries the address of the sender's change record, so it is valid only during
        // this call.
        auto& change = *reinterpret_cast<zq::grid::s_GridCellChange*>(wParam);
        CDynDatabase* facade = zq::guard::Facade();
        // A refused edit returns 0 and never reaches CellChanged, so nothing is stored.
        if (!facade || !m_grid->Data().IsValidRow(change.row) || !RequireAdministrator(*facade, "OnCellChanged"))
            return 0;
        return CellChanged(*facade, change);
    }
    return CFrameView::windowProc(msg, wParam, lParam);
}

bool CAdminTableView::onCommandState(UINT id, zq::win::CmdState& state)
{
    switch (id) {
    case CmdRefresh:
    case CmdFindText:
    case CmdSaveLayout:
        state.enabled = true;
        return true;
    case CmdNew:
    case CmdDelete:
        // A list without this operation leaves the command to the base class and does not claim it
        // as enabled.
        if (!(id == CmdNew ? HasNew() : HasDelete()))
            return CFrameView::onCommandState(id, state);
        state.enabled = true;
        return true;
    default:
        // With true as the last argument the grid only tells whether the command is its own;
        // onCommand passes false to run it.
        if (zq::grid::ExtGridOnCommand(*m_grid, id, true)) {
            state.enabled = true;
            return true;
        }
        return CFrameView::onCommandState(id, state);
    }
}

bool CAdminTableView::hasRecordsFor(UINT id)
{
    // Only deletion needs a current row; the other commands work on an empty list too.
    return id != CmdDelete || m_grid->Data().IsValidRow(m_grid->GetCurRow());
}

bool CAdminTableView::onCommand(UINT id)
{
    // The grid's own menu first: the column choice over the top-left cell.
    if (zq::grid::ExtGridOnCommand(*m_grid, id, false))
        return true;
    CDynDatabase* facade = zq::guard::Facade();
    switch (id) {
    case CmdRefresh:
        Refresh();
        return true;
    case CmdFindText:
        FindTextCommand();
        return true;
    case CmdSaveLayout:
        zq::guard::SaveGridLayout(*m_grid, this);
        return true;
    case CmdNew:
        // Without a facade or the operation, the command falls through to the module functions and
        // the base class below.
        if (!facade || !HasNew())
            break;
        if (RequireAdministrator(*facade, "New"))
            New(*facade);
        // Counts as handled even when the administrator check refused it, so no one else runs the
        // command after the refusal.
        return true;
    case CmdDelete:
        if (!facade || !HasDelete())
            break;
        DeleteCurrent(*facade);
        return true;
    default:
        break;
    }
    // Functions of the loaded modules get the command before the base class, which sees only what
    // nobody has taken.
    if (s_DynServices* s = zq::guard::State().services;
        s && s->ExecuteFunction && s->ExecuteFunction(this, static_cast<int>(id), 8, 0))
        return true;
    return CFrameView::onCommand(id);
}
