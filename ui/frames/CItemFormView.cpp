// CItemFormView: record commands on the selection, "Find text", and the
// rights text and state mark of a record.
#include "ui/frames/CItemFormView.h"

#include "catalogue/CDAOTabRegistration.h"
#include "core/AppMessageBox.h"
#include "dialogs/CRIDEnter.h"
#include "dialogs/CTextEnter.h"
#include "ui/frames/FrameData.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/FrameServices.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridCommands.h"

#include <QContextMenuEvent>

using namespace zq::frames;
using zq::win::UINT;

namespace {
// Runs record commands for views that show records, on the selection that derived views supply
// through GetSelection. A command goes to the list grid first, if there is one, and only what the
// grid does not take is handled here: searches through Find, the rest on the RIDs of the selected
// rows. Grid and record changes arrive as messages and are passed to virtual handlers. The
// functions at the end give display texts for a registration.
bool IsRecordCommand(UINT id)
{
    return ActsOnSelectedRecords(id) || id == CmdFindText || id == CmdFindRid || id == CmdCloseQuery;
}
} // namespace

CItemFormView::CItemFormView(QWidget* parent)
    : CFrameView(parent)
{
}

// The default leaves the list empty, so commands on selected records do nothing until a derived
// view overrides it.
void CItemFormView::GetSelection(std::vector<zq::grid::s_GridSelItem>&, int&) {}

// 0 means not found, and the find commands then tell the user so.
int CItemFormView::Find(int, const QString&) { return 0; }

int CItemFormView::GetSelectedCount()
{
    std::vector<zq::grid::s_GridSelItem> items;
    int current = -1;
    GetSelection(items, current);
    return static_cast<int>(items.size());
}

zq::win::LRESULT CItemFormView::OnCellChanged(zq::grid::s_GridCellChange&) { return 0; }

void CItemFormView::OnRecordChanged(const s_RecordChange&) {}

bool CItemFormView::OnContextMenu(const QPoint&) { return false; }

CExtGrid* CItemFormView::ListGrid() const { return m_listGrid; }

void CItemFormView::SetListGrid(CExtGrid* grid)
{
    m_listGrid = grid;
    if (!grid)
        return;
    // Both need the filter: in a scrolling widget, mouse events over the cells reach the viewport,
    // not the grid itself.
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
}

void CItemFormView::contextMenuEvent(QContextMenuEvent* event)
{
    if (OnContextMenu(event->globalPos()))
        event->accept();
    else
        event->ignore();
}

zq::win::LRESULT CItemFormView::windowProc(UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    switch (msg) {
    case zq::win::WM_GRID_CELLCHANGED:
        // wParam carries the address of the change, and the handler gets it by reference, so it
        // can write to it. Zero is answered with 0 and no call.
        return wParam ? OnCellChanged(*reinterpret_cast<zq::grid::s_GridCellChange*>(wParam)) : 0;
    case zq::win::WM_RECORD_CHANGED:
        if (wParam)
            OnRecordChanged(*reinterpret_cast<const s_RecordChange*>(wParam));
        return 0;
    default:
        return CFrameView::windowProc(msg, wParam, lParam);
    }
}

bool CItemFormView::eventFilter(QObject* watched, QEvent* event)
{
    // A menu handled here ends the event; otherwise the grid goes on with it.
    if (event->type() == QEvent::ContextMenu
        && OnContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos()))
        return true;
    return CFrameView::eventFilter(watched, event);
}

bool CItemFormView::onCommandState(UINT id, zq::win::CmdState& state)
{
    // Same order as in onCommand, so the state comes from whoever would run the command. When the
    // grid takes it, `state` is not touched here.
    if (CExtGrid* grid = ListGrid(); grid && zq::grid::ExtGridOnCommand(*grid, id, true))
        return true;
    if (!IsRecordCommand(id))
        return false;
    // Enabled whatever the selection; hasRecordsFor answers separately whether there are rows to
    // act on.
    state.enabled = true;
    return true;
}

bool CItemFormView::hasRecordsFor(UINT id)
{
    // CmdHideSelection is named here because it needs rows too. Commands that do not act on rows
    // pass even with nothing selected.
    const bool actsOnRows = ActsOnSelectedRecords(id) || id == CmdHideSelection;
    return !actsOnRows || GetSelectedCount() > 0;
}

bool CItemFormView::onCommand(UINT id)
{
    if (CExtGrid* grid = ListGrid(); grid && zq::grid::ExtGridOnCommand(*grid, id, false))
        return true;
    if (!IsRecordCommand(id))
        return false;
    // Claimed without any work, so that it does not reach the record code below. The close query
    // sent as a message is answered by QueryClose in CFrameView::windowProc.
    if (id == CmdCloseQuery)
        return true;
    if (id == CmdFindText) {
        FindTextCommand();
        return true;
    }
    if (id == CmdFindRid) {
        FindRidCommand();
        return true;
    }
    std::vector<zq::grid::s_GridSelItem> items;
    // An index into `items`, not a RID. With RIDs 11, 12 and 13, current 1 gives 12, while -1 or 3
    // gives 11.
    int current = -1;
    GetSelection(items, current);
    // The command still counts as handled when nothing is selected.
    if (items.empty())
        return true;
    ZqIDList list;
    for (const zq::grid::s_GridSelItem& item : items)
        list.Add(item.rowRID);
    // Without a current record among the selected, the first selected stands in.
    const std::int64_t currentRID =
        current >= 0 && current < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(current)].rowRID
                                                                  : items.front().rowRID;
    s_DynServices* s = Services();
    if (!s)
        return true;
    if (id == CmdChangeOwner) {
        if (s->RID_Chown)
            s->RID_Chown(&list, 1);
        // Tested after the call, which was given the list's address. The refresh goes through
        // onCommand again, so the grid and derived views get their turn at it.
        if (!list.IsEmpty())
            onCommand(CmdRefresh);
        return true;
    }
    RunRecordCommand(id, list, currentRID);
    return true;
}

void CItemFormView::FindTextCommand()
{
    if (!findText.Enter(QString(), 0))
        return;
    // The first argument tells Find what to look for: 2 for text, 1 for a RID.
    if (!Find(2, findText.Get()))
        AppMessageBox(QStringLiteral("String '%1' was not found").arg(findText.Get()));
}

void CItemFormView::FindRidCommand()
{
    // The entry refuses what is no RID (letters, more than 19 digits) itself.
    if (!findRid.Enter(findRid.Get(), 0))
        return;
    if (!Find(1, findRid.Get()))
        AppMessageBox(QStringLiteral("Record with RID '%1' was not found").arg(findRid.Get()));
}

QString FormatRecordRights(const s_Registration& row)
{
    IFrameData* data = FrameData();
    // Empty while there is no frame data, as in the two functions below.
    return data ? RecordRightsText(*data, s_ListedRegistration::Of(row), ActualLanguage()) : QString();
}

QString GetRecordStateChar(const s_Registration& row)
{
    IFrameData* data = FrameData();
    return data ? RecordStateText(*data, s_ListedRegistration::Of(row)) : QString();
}

QString RegDefaultLanguageText(const s_Registration& row)
{
    IFrameData* data = FrameData();
    const std::int64_t actual = ActualLanguage();
    // Only a language that differs from the actual one is named. With actual 2, a row with 2 gives
    // an empty text and a row with 3 gives the name of language 3.
    if (!data || row.DEFAULT_LANGUAGE == actual)
        return {};
    return data->LanguageName(row.DEFAULT_LANGUAGE, actual);
}
