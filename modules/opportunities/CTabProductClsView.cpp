// The product classes: the list, cell edits, new classes and change notices.
#include "modules/opportunities/CTabProductClsView.h"

#include "modules/opportunities/DealsModule.h"
#include "modules/opportunities/DealsTables.h"
#include "modules/opportunities/ListViewSupport.h"
#include "modules/opportunities/OpportunityItem.h"

#include "moduletables/CDAOTabProductCls.h"

#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/MayChangeRecordNow.h"
#include "ui/frames/RecordChange.h"
#include "ui/frames/RecordGoneMessage.h"
#include "ui/frames/RecordTexts.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"
#include "ui/grid/EditFirstTextCell.h"
#include "ui/grid/GridSelection.h"

#include <QVBoxLayout>

#include <algorithm>

using namespace zq::deals;
using namespace zq::frames;
using namespace zq::grid;
using zq::win::UINT;

namespace {

// The values are positions in the table that ProductClassColumns returns, so a column added to one
// needs its place in the other; SetCell, GetSelection and the switch in OnCellChanged all go by
// these numbers.
enum ProductClassColumn { PcCheck = 0, PcSecurity, PcWritePermission, PcLanguage, PcName, PcDescription, PcCode, PcUpdate };

// The check character travels in the upper 16 bits of the check column's flags: 'x' (0x78) gives
// 0x780000. The shift is done unsigned, since a character from 0x8000 up would overflow a signed
// int.
std::vector<s_GridColumn> ProductClassColumns(int trueCheck)
{
    return {
        MakeColumn(u"Check", 18, GD_CHECK, 4, 3, 400, 1, 1, static_cast<int>(static_cast<std::uint32_t>(trueCheck) << 16)),
        MakeColumn(u"Security", -1, GD_EDITTEXT, 1, 0, 400, 0, 0, zq::grid::EditTextWhole),
        MakeColumn(u"Write permission", 19, GD_EDITTEXT, 4, 3, 400, 0, 0, 0),
        MakeColumn(u"Language", 9, GD_EDITTEXT, 4, 3, 400, 0, 0, zq::grid::EditTextWhole | zq::grid::EditTextLanguages),
        MakeColumn(u"Name", -1, GD_EDITTEXT, 1, 0, 5000, 1, 1, 0),
        // The description is long text (1,025 characters): it keeps its line breaks.
        MakeColumn(u"Description", -1, GD_EDITTEXT, 1, 0, 5000, 1, 1, EditTextLong),
        MakeColumn(u"Code", -1, GD_EDITTEXT, 1, 0, 2000, 1, 1, 0),
        MakeColumn(u"Update", -1, GD_DATE, 1, 0, 1500, 0, 0, 0),
        s_GridColumn {},
    };
}

} // namespace

CTabProductClsView::CTabProductClsView(QWidget* parent)
    : CItemFormView(parent)
{
    setObjectName(QStringLiteral("productClasses"));
    auto* layout = new QVBoxLayout(this);
    m_grid = new CExtGrid(this);
    SetListGrid(m_grid);
    zq::win::setCtrlId(m_grid, IdGrid);
    m_grid->setObjectName(QStringLiteral("grid"));
    layout->addWidget(m_grid, 1);
}

// The columns come first, then the saved layout for them, then the rows; the view registers for
// change notices last, when its list is filled. Without a connection it logs and stops, leaving
// the grid without columns.
void CTabProductClsView::OnInitialUpdate()
{
    if (!State().facade || !State().productClasses) {
        ModuleLog().LogSource(QStringLiteral("CTabProductClsView::OnInitialUpdate"), LogLevel::Error, u"Not connected");
        return;
    }
    const std::vector<s_GridColumn> columns = ProductClassColumns(TrueCheckChar());
    InitListGrid(*m_grid, columns.data());
    LoadGridLayout(*m_grid, ProductClassesViewID);
    OnRefresh();
    State().services->RegisterChangeWindow(this);
}

// Takes the row IDs into m_marks and builds the grid from that map, so rows stand in ascending row
// ID and their number is that of the map, not of the ID array.
void CTabProductClsView::OnRefresh()
{
    if (!State().productClasses)
        return;
    CExtWaitCursor wait;
    CExtIDArray ids;
    State().productClasses->GetIDs(Db(), ids);
    m_marks.clear();
    for (const std::int64_t id : ids)
        m_marks.emplace(id, 0);
    CExtGridRedrawLock lock(*m_grid);
    m_grid->SaveViewState();
    m_grid->SetRowCount(static_cast<int>(m_marks.size()));
    // All keys are set before the first SetGridRow, which finds its class by the key and may erase
    // from m_marks, so it must not run inside the loop over that map. Going down, removing row 2
    // of rows 0 to 4 moves rows 3 and 4, which are already written, and the next step is row 1.
    int row = 0;
    for (const auto& [id, mark] : m_marks)
        m_grid->Data().GetRow(row++).key = id;
    // Backwards: a class gone meanwhile takes its row with it.
    for (row = m_grid->Data().RowCount() - 1; row >= 0; --row)
        SetGridRow(row);
    m_grid->RestoreViewState();
    if (m_grid->GetCurRow() < 0 && m_grid->Data().RowCount() > 0)
        m_grid->SetCurRow(0);
}

// Reads the class and its registration anew on each call, so callers have to set just the row's
// key beforehand. After false the row index is no longer good: it names the following row or none.
bool CTabProductClsView::SetGridRow(int row)
{
    const std::int64_t id = m_grid->Data().GetRow(row).key;
    const s_ProductCls cls = State().productClasses->Get(Db(), id);
    if (cls.ID == 0) {
        m_marks.erase(id);
        m_grid->RemoveRow(row);
        return false;
    }
    s_Registration reg;
    Facade().rID2RElem(cls.REG_ID, reg, true);
    // OnCellChanged takes the record from here for its message when the class itself can no longer
    // be read.
    m_grid->Data().GetRow(row).rID = cls.REG_ID;
    const int check = m_marks.count(id) ? m_marks[id] : 0;
    // The later test wins: a row both deleted and checked gets RowChecked.
    zq::win::COLORREF color = RowWhite;
    if (reg.IsDeleted())
        color = RowOwnerDeleted;
    if (check)
        color = RowChecked;
    m_grid->SetRowBackColor(row, color);
    m_grid->SetCell(row, PcCheck, &check);
    const zq::frames::s_RecordTexts texts = zq::frames::RecordTextsOf(reg);
    m_grid->SetCell(row, PcSecurity, texts.rights);
    m_grid->SetCell(row, PcWritePermission, texts.state);
    m_grid->SetCell(row, PcLanguage, texts.language);
    m_grid->SetCell(row, PcName, cls.NAME);
    m_grid->SetCell(row, PcDescription, cls.DESCRIPTION);
    m_grid->SetCell(row, PcCode, cls.CODE);
    m_grid->SetCell(row, PcUpdate, reg.DATA_CHANGE);
    return true;
}

bool CTabProductClsView::MayChange(std::int64_t rID)
{
    return MayChangeRecordNow(Facade(), rID);
}

// The class is written first and listed after, so a failed write leaves the list as it was. Add
// gets the address of an empty class, whose ID and REG_ID then serve the notice and the row.
void CTabProductClsView::NewClass()
{
    if (!State().productClasses)
        return;
    CExtWaitCursor wait;
    // A class has no owner: whether the user may add one is the database's
    // grant on the table, and a refusal is reported by the write.
    s_ProductCls cls;
    if (State().productClasses->Add(Db(), &cls, State().services->GetActualLanguage()) != 0)
        return;
    UpdateCacheNow(Facade());
    State().services->NotifyRecordChanged(cls.REG_ID, this);
    m_marks[cls.ID] = 0;
    const int row = m_grid->AddRow();
    // SetGridRow looks the class up by this key, so it has to be there first; if the class is
    // already gone again, no cell is opened for editing.
    m_grid->Data().GetRow(row).key = cls.ID;
    if (SetGridRow(row))
        zq::grid::EditFirstTextCell(*m_grid, row);
}

zq::win::LRESULT CTabProductClsView::OnCellChanged(zq::grid::s_GridCellChange& change)
{
    if (!m_grid->Data().IsValidRow(change.row))
        return 0;
    const std::int64_t id = m_grid->Data().GetRow(change.row).key;
    switch (change.column) {
    case PcCheck: {
        // Stored before SetGridRow, which takes both the check cell and the row colour from
        // m_marks.
        m_marks[id] = change.newValue.Int();
        CExtGridRedrawLock lock(*m_grid);
        SetGridRow(change.row);
        return 1;
    }
    case PcSecurity:
        return 1;
    case PcName:
    case PcDescription:
    case PcCode: {
        // Read anew so that the write carries the present values of the fields the user did not
        // touch.
        s_ProductCls cls = State().productClasses->Get(Db(), id);
        if (cls.ID == 0) {
            zq::frames::SayRecordGone(m_grid->Data().GetRow(change.row).rID);
            return 0;
        }
        if (!MayChange(cls.REG_ID))
            return 0;
        // Refers into the local copy: a change in PcDescription binds cls.DESCRIPTION. The case
        // labels let three columns in, so the last branch is PcCode.
        QString& field = change.column == PcName ? cls.NAME : change.column == PcDescription ? cls.DESCRIPTION : cls.CODE;
        field = change.newText;
        // A refused write (its message shown there) keeps the old text.
        if (State().productClasses->Add(Db(), &cls, State().services->GetActualLanguage()) != 0)
            return 0;
        UpdateCacheNow(Facade());
        State().services->NotifyRecordChanged(cls.REG_ID, this);
        return 1;
    }
    default:
        return 0;
    }
}

// Takes rows out of the view without touching the table; OnRefresh lists them again. Rows go from
// the highest down: with 2 and 5 selected, removing 2 first would move 5 to 4 and the second
// removal would hit the wrong row.
void CTabProductClsView::OnHideSelection()
{
    std::vector<s_GridSelItem> items;
    int current = -1;
    GetSelection(items, current);
    std::sort(items.begin(), items.end(), [](const s_GridSelItem& a, const s_GridSelItem& b) { return a.row > b.row; });
    for (const s_GridSelItem& sel : items) {
        m_marks.erase(sel.rowKey);
        m_grid->RemoveRow(sel.row);
    }
}

void CTabProductClsView::GetSelection(std::vector<s_GridSelItem>& items, int& current)
{
    GetGridSelection(*m_grid, items, current, 0, PcCheck);
}

int CTabProductClsView::Find(int mode, const QString& text)
{
    return FindInGrid(*m_grid, mode, text);
}

// Functions placed for the view get the command before the switch does. CmdSaveLayout still goes
// on to the base class after the grid's layout is written.
bool CTabProductClsView::onCommand(UINT id)
{
    if (RunViewFunction(this, id))
        return true;
    switch (id) {
    case CmdNewRecord:
        NewClass();
        return true;
    case zq::frames::CmdRefresh:
        OnRefresh();
        return true;
    case CmdHideSelection:
        OnHideSelection();
        return true;
    case CmdSaveLayout:
        SaveGridLayout(*m_grid, ProductClassesViewID);
        return CItemFormView::onCommand(id);
    default:
        return CItemFormView::onCommand(id);
    }
}

bool CTabProductClsView::onCommandState(UINT id, zq::win::CmdState& state)
{
    return ListCommandState(id, state) || CItemFormView::onCommandState(id, state);
}

bool CTabProductClsView::OnContextMenu(const QPoint& globalPos)
{
    ShowListContextMenu(this, *m_grid, globalPos);
    return true;
}

// A notice about a record without a row here is dropped, so a class added elsewhere appears with
// the next OnRefresh.
void CTabProductClsView::OnRecordChanged(const s_RecordChange& change)
{
    // A class that is gone has no table any more: its row is looked at too.
    const int row = m_grid->Data().FindRowByRegID(change.registration.ID);
    if (row >= 0)
        SetGridRow(row);
}

zq::win::LRESULT CTabProductClsView::windowProc(UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    switch (msg) {
    case zq::win::WM_GRID_BEGINDRAG:
        return DragListSelection(*this, *m_grid, wParam, daoPRODUCT_CLS) ? 1 : 0;
    default:
        return CItemFormView::windowProc(msg, wParam, lParam);
    }
}
