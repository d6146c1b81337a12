// The shared part of the share and translation entry lists.
#include "modules/codelists/CCommonEntriesView.h"

#include "modules/codelists/CCommonShareDlg.h"
#include "modules/codelists/CCommonTranslationDlg.h"
#include "modules/codelists/CodelistsModule.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/GridFunctionMenu.h"
#include "ui/frames/MayChangeRecordNow.h"
#include "ui/frames/RecordChange.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridCommands.h"
#include "ui/grid/GridSelection.h"

#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <algorithm>

using zq::win::LPARAM;
using zq::win::LRESULT;
using zq::win::UINT;
using zq::win::WPARAM;

namespace zq::codelists {

namespace {

// Can be null, and a single function in it can be unset, so callers test both before a call.
s_DynServices* CommonServices()
{
    return State().services;
}

} // namespace

// The grid must exist before the stream, which is built on it and on m_listed. m_listed is
// declared before m_stream, so the stream is destroyed first.
CCommonEntriesView::CCommonEntriesView(int viewID, QWidget* parent)
    : CItemFormView(parent)
    , m_viewID(viewID)
{
    m_grid = new CExtGrid(this);
    m_stream = std::make_unique<zq::frames::CListedRowsStream<zq::frames::s_KeyedRow>>(m_listed, *m_grid);
    zq::win::setCtrlId(m_grid, IdGrid);
    SetListGrid(m_grid);
}

bool CCommonEntriesView::OnContextMenu(const QPoint& globalPos)
{
    ShowGridFunctionMenu(State().services, *m_grid, this, globalPos, 0, 0, zq::frames::FunctionMenuAt::Nowhere);
    return true;
}

// The saved layout is loaded last because it applies to the columns Init has just made.
void CCommonEntriesView::InitGridWith(const zq::grid::s_GridColumn* columns)
{
    s_DynServices* s = CommonServices();
    if (s && s->GetOptionHandle)
        m_grid->SetImageList(reinterpret_cast<const zq::win::ImageList*>(s->GetOptionHandle(u"igrid")));
    m_grid->SetToolTips(true, 5000);
    m_grid->Init(columns, true, 700, true);
    m_grid->LoadLayout(CIniFile(LayoutFile()), LayoutSection());
}

// Empty when the service is absent. Loading and saving both come here, so they address the same
// file.
QString CCommonEntriesView::LayoutFile() const
{
    QString path;
    if (s_DynServices* s = CommonServices(); s && s->GetOptionString)
        s->GetOptionString(&path, u"guipath");
    return path;
}

QString CCommonEntriesView::LayoutSection() const
{
    QString section;
    if (s_DynServices* s = CommonServices(); s && s->GetViewSection)
        s->GetViewSection(&section, m_viewID);
    return section;
}

void CCommonEntriesView::SaveLayout()
{
    CIniFile ini(LayoutFile());
    m_grid->SaveLayout(ini, LayoutSection());
}

// Only the keys are read while listing; the cells are written by the fill hook when the stream
// asks for a row. Without a facade the old list stays.
void CCommonEntriesView::ListEntries(std::vector<std::int64_t> ids, bool keepMarks)
{
    using zq::frames::s_KeyedRow;
    CDynDatabase* facade = State().facade;
    if (!facade)
        return;
    CExtWaitCursor wait;
    // unique removes only equal neighbours, so the sort has to come first: 12, 7, 12 becomes 7,
    // 12, 12 and then 7, 12.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    auto hooks = std::make_shared<zq::frames::ListedRowsHooks<s_KeyedRow>>();
    // The key and the record are both the COMMON ID; rID is the entry's REG_ID, by which change
    // notices find the row.
    hooks->keyOf = [](const s_KeyedRow& row) { return row.key; };
    hooks->rIDOf = [](const s_KeyedRow& row) { return row.rID; };
    hooks->recordOf = [](const s_KeyedRow& row) { return row.key; };
    // An entry that is gone is not listed.
    hooks->readKey = [facade](std::int64_t id, s_KeyedRow& row) {
        s_Common entry;
        // An entry that comes back with ID 0 counts as gone too.
        if (!facade->m_tabCommon.GetElement(facade->m_database, id, entry) || entry.ID == 0)
            return false;
        row.key = id;
        row.rID = entry.REG_ID;
        return true;
    };
    hooks->fill = [this](CExtGrid&, int gridRow, const s_KeyedRow& row) { WriteEntryRow(gridRow, row.key, row.mark); };
    if (keepMarks) {
        // carry copies the mark of an entry listed before to its new row, and carries tells which
        // rows have a mark worth taking over. Without these two hooks a new listing takes over no
        // marks.
        hooks->carry = [](const s_KeyedRow& listed, s_KeyedRow& row) { row.mark = listed.mark; };
        hooks->carries = [](const s_KeyedRow& row) { return row.mark != 0; };
    }
    m_stream->Start(std::move(ids), zq::frames::ListedRowsLimit::None(), std::move(hooks));
    // A current row the grid still has is left alone, so a refresh does not move the user to the
    // top.
    if (m_grid->GetCurRow() < 0 && m_grid->Data().RowCount() > 0)
        m_grid->SetCurRow(0);
}

// The row's key must be set before the call, since the entry is looked up by it. The mark comes
// from m_listed, 0 when the entry is not listed. After false the row is removed, so the caller
// must not go on using its index.
bool CCommonEntriesView::FillRow(int gridRow)
{
    if (!m_grid->Data().IsValidRow(gridRow))
        return false;
    const std::int64_t id = m_grid->Data().GetRow(gridRow).key;
    const zq::frames::s_KeyedRow* listed = m_listed.Find(id);
    if (!WriteEntryRow(gridRow, id, listed ? listed->mark : 0)) {
        m_listed.Forget(id);
        m_grid->RemoveRow(gridRow);
        return false;
    }
    return true;
}

// Both the stream and FillRow write rows through this. It returns false before touching the grid,
// which leaves the removal to the caller.
bool CCommonEntriesView::WriteEntryRow(int gridRow, std::int64_t commonID, int mark)
{
    CDynDatabase* facade = State().facade;
    s_Common entry;
    if (!facade || !facade->m_tabCommon.GetElement(facade->m_database, commonID, entry) || entry.ID == 0)
        return false;
    zq::grid::s_GridRow& data = m_grid->Data().GetRow(gridRow);
    // Later edits, change notices and OpenRecord work from this key and rID, so they are set
    // together with the cells.
    data.key = commonID;
    data.rID = entry.REG_ID;
    s_Registration reg;
    facade->rID2RElem(entry.REG_ID, reg, true);
    s_ObjectType type;
    facade->m_tabObjectType.Find(facade->m_database, reg.OID, reg.OTYPE, &type);
    WriteRow(gridRow, mark, entry, reg, type);
    return true;
}

// The stream is stopped before its list is emptied. A refresh collects its IDs from m_listed, so
// afterwards the rows still shown disappear at the next one unless LoadEntries names them again.
void CCommonEntriesView::ForgetShownEntries()
{
    m_stream->Stop();
    // Rows not made yet are made now: they no longer have a listed entry to come from.
    m_grid->Data().MakeAll();
    m_listed = {};
}

// The entry is listed first and the key set before FillRow, which needs both. If the entry is
// already gone, FillRow takes it out of the list and the grid again, and nothing is selected.
void CCommonEntriesView::AddShownEntry(std::int64_t commonID)
{
    if (!m_listed.Find(commonID))
        m_listed.Append(commonID, {commonID, 0, 0});
    const int row = m_grid->AddRow();
    if (!m_grid->Data().IsValidRow(row))
        return;
    m_grid->Data().GetRow(row).key = commonID;
    if (!FillRow(row))
        return;
    m_grid->SelectRowByKey(commonID);
    m_grid->setFocus();
}

bool CCommonEntriesView::MayAdd(int type) const
{
    return type == COMMON_TYPE_SHARE || type == COMMON_TYPE_TRANSLATION;
}

// MayAdd is asked again here because the add commands can arrive without the New menu. The base's
// MayAdd passes only the two types, so whatever is not a share is a translation.
void CCommonEntriesView::AddEntry(int type)
{
    if (!MayAdd(type))
        return;
    std::int64_t id = 0;
    if (type == COMMON_TYPE_SHARE) {
        CCommonShareDlg dialog;
        id = dialog.NewEntry(Roots());
    } else {
        CCommonTranslationDlg dialog;
        id = dialog.NewEntry(Roots());
    }
    // An ID of 0 means the dialog made no entry, and the list stays as it is.
    if (id != 0)
        AddShownEntry(id);
}

void CCommonEntriesView::ShowNewMenu()
{
    QMenu menu(this);
    // Each action carries its command ID as data, so the choice runs through onCommand like any
    // other command. With neither type allowed no menu appears.
    if (MayAdd(COMMON_TYPE_SHARE))
        menu.addAction(QStringLiteral("Add share"))->setData(static_cast<int>(CmdAddShare));
    if (MayAdd(COMMON_TYPE_TRANSLATION))
        menu.addAction(QStringLiteral("Add translation"))->setData(static_cast<int>(CmdAddTranslation));
    if (menu.isEmpty())
        return;
    QPointer<CCommonEntriesView> self(this);
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen && self)
        onCommand(static_cast<UINT>(chosen->data().toInt()));
}

void CCommonEntriesView::HideSelection()
{
    std::vector<zq::grid::s_GridSelItem> items;
    int current = -1;
    GetSelection(items, current);
    m_listed.HideByKey(*m_grid, std::move(items));
}

// Works from the ID, not a row index: it runs from a timer, and rows may have moved by then. The
// entry leaves the list even when its row is no longer in the grid.
void CCommonEntriesView::DropEntry(std::int64_t commonID)
{
    m_listed.Forget(commonID);
    const int row = m_grid->Data().FindRow(commonID);
    if (row >= 0)
        m_grid->RemoveRow(row);
}

// Looks the row up again for the same reason; if it has gone meanwhile, nothing happens.
void CCommonEntriesView::RefillEntry(std::int64_t commonID)
{
    const int row = m_grid->Data().FindRow(commonID);
    if (row >= 0)
        FillRow(row);
}

// The result goes back to the grid as its answer: true lets it store the new value, false keeps
// the old one. The steps run in the order read, ask, write, refill, notify, so nobody is notified
// of a change that was refused or failed.
bool CCommonEntriesView::SwitchActive(int gridRow, bool on)
{
    CDynDatabase* facade = State().facade;
    if (!facade)
        return false;
    CExtWaitCursor wait;
    const std::int64_t id = m_grid->Data().GetRow(gridRow).key;
    CExtDatabase& db = facade->m_database;
    // Read afresh because Add writes the whole entry; values from an older read would overwrite
    // changes made since.
    s_Common entry = facade->m_tabCommon.Get(db, id);
    if (entry.ID == 0) {
        // Writing the empty row would add a new entry: the row goes instead,
        // once the grid is done with the change it proposed.
        AppMessageBox(QStringLiteral("The entry no longer exists."), MB_ICONERROR);
        // The lambda holds the ID, and with the view as context the call is dropped if the view is
        // destroyed first.
        QTimer::singleShot(0, this, [this, id] { DropEntry(id); });
        return false;
    }
    if (!MayChangeRecordNow(*facade, entry.REG_ID, QStringLiteral("The change is not saved.")))
        return false;
    // Only the active bit changes. With bit 0 as the flag, SET0 6 becomes 7 when switched on and 6
    // again when switched off.
    entry.SET0 = on ? (entry.SET0 | COMMON_ACTIVE) : (entry.SET0 & ~COMMON_ACTIVE);
    if (facade->m_tabCommon.Add(db, &entry, 0) != 0)
        return false;  // logged and shown by the writer
    facade->m_updater.RefreshBlocking(db);
    // The whole row is written again, since other cells, such as the date of the last change, may
    // differ after the write.
    FillRow(gridRow);
    if (s_DynServices* s = CommonServices(); s && s->NotifyRecordChanged)
        s->NotifyRecordChanged(entry.REG_ID, this);
    return true;
}

// Non-zero lets the grid store the proposed value, 0 refuses it. active and open are -1 unless a
// view sets them, so without SetColumns they match no real column.
zq::win::LRESULT CCommonEntriesView::OnCellChanged(zq::grid::s_GridCellChange& change)
{
    if (!m_grid->Data().IsValidRow(change.row))
        return 0;
    const zq::grid::s_GridRow& row = m_grid->Data().GetRow(change.row);
    if (change.column == m_columns.check) {
        // The mark is kept with the listed entry, because FillRow and the next refresh take it
        // from there and not from the cell.
        if (zq::frames::s_KeyedRow* listed = m_listed.Find(row.key))
            listed->mark = change.newValue.Int();
        // The mark colours the row of the list of all entries: it is filled
        // again once the grid has stored the value.
        QTimer::singleShot(0, this, [this, id = row.key] { RefillEntry(id); });
        return 1;
    }
    if (change.column == m_columns.active)
        return SwitchActive(change.row, change.newValue.Int() != 0) ? 1 : 0;
    if (change.column == m_columns.open) {
        // The edit only triggers the opening, so 0 is returned and the cell keeps its text.
        if (s_DynServices* s = CommonServices(); s && s->OpenRecord && row.rID != 0)
            s->OpenRecord(row.rID);
        return 0;
    }
    return OnOtherCellChange(change);
}

// Only rows already in the grid are updated; a new entry made elsewhere appears at a refresh if
// LoadEntries names it. FillRow removes the row when the entry is gone.
void CCommonEntriesView::OnRecordChanged(const s_RecordChange& change)
{
    if (change.registration.OID != daoCOMMON)
        return;
    const int row = m_grid->Data().FindRowByRegID(change.registration.ID);
    if (row >= 0)
        FillRow(row);
}

void CCommonEntriesView::GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current)
{
    zq::grid::GetGridSelection(*m_grid, items, current, 0, m_columns.check);
}

int CCommonEntriesView::Find(int mode, const QString& text)
{
    return zq::grid::FindInGrid(*m_grid, mode, text);
}

bool CCommonEntriesView::onCommandState(UINT id, zq::win::CmdState& state)
{
    switch (id) {
    case zq::frames::CmdRefresh:
    case zq::frames::CmdSaveLayout:
        state.enabled = true;
        return true;
    case zq::frames::CmdNew:
        // The same test as in ShowNewMenu, so New is enabled just when its menu would have
        // something to offer.
        state.enabled = MayAdd(COMMON_TYPE_SHARE) || MayAdd(COMMON_TYPE_TRANSLATION);
        return true;
    default:
        break;
    }
    return CItemFormView::onCommandState(id, state);
}

bool CCommonEntriesView::onCommand(UINT id)
{
    switch (id) {
    case zq::frames::CmdSaveLayout:
        SaveLayout();
        return false;  // the frame saves its own layout too
    case zq::frames::CmdRefresh: {
        std::vector<std::int64_t> ids;
        // The IDs are copied out before ListEntries replaces the list they come from. LoadEntries
        // then adds its own, and true keeps the marks.
        for (const zq::frames::s_KeyedRow& row : m_listed.Rows())
            if (row.key != 0)
                ids.push_back(row.key);
        LoadEntries(ids);
        ListEntries(std::move(ids), true);
        return true;
    }
    case zq::frames::CmdNew:
        ShowNewMenu();
        return true;
    case CmdAddShare:
        AddEntry(COMMON_TYPE_SHARE);
        return true;
    case CmdAddTranslation:
        AddEntry(COMMON_TYPE_TRANSLATION);
        return true;
    default:
        break;
    }
    return CItemFormView::onCommand(id);
}

// The row change is answered here and does not reach CItemFormView.
LRESULT CCommonEntriesView::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case zq::win::WM_GRID_ROWCHANGE:
        return 0;  // any row may become current
    default:
        return CItemFormView::windowProc(msg, wParam, lParam);
    }
}

} // namespace zq::codelists
