// CTabAGroupView: the group list's grid, rows, cell edits, new groups and
// commands.
#include "modules/access/CTabAGroupView.h"

#include "modules/access/AdminRule.h"
#include "modules/access/GridSetup.h"
#include "modules/access/GuardModule.h"
#include "modules/access/UserListTexts.h"

#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/GridFunctionMenu.h"
#include "ui/frames/MayChangeRecordNow.h"
#include "ui/frames/RecordChange.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/EditFirstTextCell.h"
#include "ui/grid/GridCommands.h"
#include "ui/grid/GridSelection.h"

#include <QVBoxLayout>

using zq::win::UINT;
using namespace zq::guard;
using namespace zq::frames;

namespace {

// Keeps a grid of AGROUP rows in step with the table and with m_rows, which maps each shown
// group's ID to its mark. Refresh rebuilds both, and FillRow is the one place that draws a row,
// used by refresh, marks, edits from elsewhere and new groups alike. Name and note edits, new
// groups and Delete must first pass the administrator rule here; marking and hiding change only
// this window. Notices of changed records are matched by registration ID, while the grid's keys
// are group IDs, so each row carries both.
bool MayChangeGroups(const char* operation)
{
    return RequireAdministrator(Facade(), QStringLiteral("CTabAGroupView::") + QString::fromLatin1(operation));
}

} // namespace

CTabAGroupView::CTabAGroupView(QWidget* parent)
    : CItemFormView(parent)
{
    auto* layout = new QVBoxLayout(this);
    m_grid = new CExtGrid(this);
    SetListGrid(m_grid);
    zq::win::setCtrlId(m_grid, 10001);
    layout->addWidget(m_grid, 1);
    InstallGridFunctionMenu(State().services, *m_grid, this, zq::frames::FunctionMenuAt::DataCell);
}

void CTabAGroupView::OnInitialUpdate()
{
    CItemFormView::OnInitialUpdate();
    using namespace zq::grid;
    // The columns must stand in the order of the enum Column, since FillRow and OnCellChanged
    // address the cells by those numbers.
    SetUpGrid(*m_grid, this,
              {
                  GridColumn(u"Check", GD_CHECK, 400, true, CheckMarkOption() << 16),
                  GridColumn(u"Security", GD_EDITTEXT, 2000, false, zq::grid::EditTextWhole),
                  GridColumn(u"Name", GD_EDITTEXT, 5000, true),
                  GridColumn(u"Note", GD_EDITTEXT, 5000, true),
                  s_GridColumn {},
              },
              700, true);
    Refresh();
    // Registered last, when the grid already has its columns and rows for OnRecordChanged to
    // search.
    if (s_DynServices* s = State().services)
        s->RegisterChangeWindow(this);
}

void CTabAGroupView::Refresh()
{
    CDynDatabase* facade = Facade();
    if (!facade)
        return;
    CExtIDArray ids;
    facade->m_tabAGroup.GetIDs(facade->m_database, ids);
    m_rows.clear();
    for (const std::int64_t id : ids)
        m_rows.emplace(id, 0);  // a refresh clears every mark
    // Taken from the map, the keys are in ascending order and without repeats: IDs 7, 3, 7 give
    // the rows 3 and 7.
    std::vector<std::int64_t> keys;
    for (const auto& entry : m_rows)
        keys.push_back(entry.first);
    RefillGrid(*m_grid, keys, [this](int row) { return FillRow(row); });
}

bool CTabAGroupView::FillRow(int row)
{
    CDynDatabase* facade = Facade();
    if (!facade || !m_grid->Data().IsValidRow(row))
        return false;
    zq::grid::s_GridRow& gridRow = m_grid->Data().GetRow(row);
    const std::int64_t id = gridRow.key;
    s_AGroup group;
    if (!facade->m_tabAGroup.GetElement(facade->m_database, id, group)) {
        // The group is gone, so its mark and its grid row go together. After FALSE the row number
        // no longer stands for this group. Refresh hands over a separate key vector, so erasing
        // here does not disturb it.
        m_rows.erase(id);
        m_grid->RemoveRow(row);
        return false;
    }
    const auto mark = m_rows.find(id);
    // A group without an entry in m_rows counts as unmarked.
    const int checked = mark == m_rows.end() ? 0 : mark->second;
    // OnRecordChanged finds the row by this registration ID and OnCellChanged checks the record by
    // it, so it is set before the cells are drawn.
    gridRow.rID = group.REG_ID;
    s_Registration registration;
    facade->rID2RElem(group.REG_ID, registration, true);
    // The colour depends on the deletion state and on the mark, so a changed mark needs the whole
    // row drawn again and not just its check cell.
    m_grid->SetRowBackColor(row, UserRowColor(registration.IsDeleted(), checked != 0));
    m_grid->SetCell(row, ColCheck, &checked);
    m_grid->SetCell(row, ColSecurity, FormatRecordRights(registration));
    m_grid->SetCell(row, ColName, group.NAME);
    m_grid->SetCell(row, ColNote, group.NOTE);
    return true;
}

zq::win::LRESULT CTabAGroupView::OnCellChanged(zq::grid::s_GridCellChange& change)
{
    CDynDatabase* facade = Facade();
    if (!facade || !m_grid->Data().IsValidRow(change.row))
        return 0;
    const std::int64_t id = m_grid->Data().GetRow(change.row).key;
    if (change.column == ColCheck) {
        // A mark lives only in m_rows. Nothing is written to the table, so the administrator rule
        // is not asked.
        m_rows[id] = change.newValue.Int() != 0 ? 1 : 0;
        CExtGridRedrawLock lock(*m_grid);
        FillRow(change.row);
        return 1;
    }
    if (change.column != ColName && change.column != ColNote)
        return 0;
    // The new text goes into a full copy of the group, so changing the name writes the note back
    // as it was, and the other way round.
    s_AGroup group;
    if (!MayChangeGroups("OnCellChanged"))
        return 0;
    // A group marked deleted, or gone, is changed by no one.
    if (!MayChangeRecordNow(*facade, m_grid->Data().GetRow(change.row).rID)
        || !facade->m_tabAGroup.GetElement(facade->m_database, id, group))
        return 0;
    (change.column == ColName ? group.NAME : group.NOTE) = change.newText;
    // A refused write was reported by the writer: the cell keeps its text.
    if (facade->m_tabAGroup.Add(facade->m_database, &group) != 0)
        return 0;
    facade->m_updater.RefreshBlocking(facade->m_database);
    return 1;
}

void CTabAGroupView::OnRecordChanged(const s_RecordChange& change)
{
    // A notice counts when either its object type or its registration has the OID of AGROUP; the
    // rest are dropped before the grid is searched.
    if (change.objectType.OID != daoAGROUP && change.registration.OID != daoAGROUP)
        return;
    const int row = m_grid->Data().FindRowByRegID(change.registration.ID);
    // A group that is not in the grid, because it was hidden or made since the last refresh, is
    // left out until the next Refresh reads all IDs again.
    if (row < 0)
        return;
    // Another client's change: the group itself is read again, whatever the
    // cache refresh has reached so far.
    CDynDatabase* facade = Facade();
    if (facade && !change.local)
        facade->m_tabAGroup.DBLoad(facade->m_database, m_grid->Data().GetRow(row).key);
    FillRow(row);
}

void CTabAGroupView::NewGroup()
{
    CDynDatabase* facade = Facade();
    if (!facade || !MayChangeGroups("NewGroup"))
        return;
    CExtWaitCursor wait;
    // The group is stored without a name or note; both are entered later in the grid and then go
    // through OnCellChanged.
    s_AGroup group;
    if (facade->m_tabAGroup.Add(facade->m_database, &group) != 0)
        return;
    // Needed before the row is appended: FillRow looks the new ID up in m_tabAGroup and would drop
    // the row if it were not found.
    facade->m_updater.RefreshBlocking(facade->m_database);
    m_rows[group.ID] = 0;
    AppendGridRow(*m_grid, group.ID, [this](int row) { return FillRow(row); });
    zq::grid::EditFirstTextCell(*m_grid, m_grid->Data().FindRow(group.ID));
}

void CTabAGroupView::HideSelection()
{
    std::vector<zq::grid::s_GridSelItem> items;
    int current = -1;
    GetSelection(items, current);
    // Takes the rows out of the grid and out of m_rows only. The groups stay in the table, and
    // Refresh brings them back, unmarked.
    RemoveGridRows(*m_grid, items, [this](std::int64_t key) { m_rows.erase(key); });
}

void CTabAGroupView::GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current)
{
    zq::grid::GetGridSelection(*m_grid, items, current, 0, ColCheck);
}

int CTabAGroupView::Find(int mode, const QString& text) { return zq::grid::FindInGrid(*m_grid, mode, text); }

bool CTabAGroupView::onCommandState(UINT id, zq::win::CmdState& state)
{
    switch (id) {
    case CmdNew:
    case CmdRefresh:
    case CmdHideSelection:
    case CmdSaveLayout:
        state.enabled = true;
        return true;
    default:
        return CItemFormView::onCommandState(id, state);
    }
}

bool CTabAGroupView::onCommand(UINT id)
{
    switch (id) {
    case CmdNew:
        NewGroup();
        return true;
    case CmdRefresh:
        Refresh();
        return true;
    case CmdHideSelection:
        HideSelection();
        return true;
    case CmdSaveLayout:
        SaveGridLayout(*m_grid, this);
        return true;
    case CmdDelete:
        // A refusal still returns TRUE, so the command counts as handled and goes no further. When
        // allowed, it leaves the switch and takes the common path below.
        if (!MayChangeGroups("Delete"))
            return true;
        break;
    default:
        break;
    }
    // The host's functions are asked first, and the base class gets only what they do not take.
    // Services and the function pointer may both be null, so both are tested.
    if (s_DynServices* s = State().services; s && s->ExecuteFunction && s->ExecuteFunction(this, static_cast<int>(id), 8, 0))
        return true;
    return CItemFormView::onCommand(id);
}
