// The code-list views' grid, map of checks, refresh, cell edits, hiding and
// change notices.
#include "modules/codelists/CCodeListView.h"

#include "modules/codelists/CodelistsModule.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/MayChangeRecordNow.h"
#include "ui/frames/RecordChange.h"
#include "ui/frames/RecordTexts.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridColumn.h"
#include "ui/grid/GridCommands.h"
#include "ui/grid/GridSelection.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace zq::codelists;
using namespace zq::grid;
using zq::win::UINT;

namespace {
// Functions placed for a list view's right-click menu.
constexpr int CodeListFunctionPlace = 8;
} // namespace

CCodeListView::CCodeListView(QWidget* parent, int viewID, std::int64_t tableID, const char* objectName)
    : CItemFormView(parent), m_viewID(viewID), m_tableID(tableID)
{
    setObjectName(QString::fromLatin1(objectName));
    m_layout = new QVBoxLayout(this);
    m_grid = new CExtGrid(this);
    zq::win::setCtrlId(m_grid, IdGrid);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_layout->addWidget(m_grid, 1);
}

s_GridColumn CCodeListView::CheckColumn(const char16_t* title, int picture, int width, bool editable)
{
    s_GridColumn c = MakeGridColumn(title, -1, GD_CHECK, width, editable, static_cast<int>(static_cast<std::uint32_t>(picture) << 16));
    c.askToggle = editable ? 1 : 0;
    return c;
}

s_GridColumn CCodeListView::Column(const char16_t* title, int domain, int width, bool editable)
{
    // Cells the view edits itself open on a double click (and Enter).
    return MakeGridColumn(title, -1, domain, width, editable, domain == GD_ACTION ? EditByDblClick : 0);
}

QLineEdit* CCodeListView::AddSearchRow(QHBoxLayout* row, int searchId, int hideId,
                                       std::function<void(const QString&)> search)
{
    row->addWidget(new QLabel(QStringLiteral("Search"), this));
    auto* edit = new QLineEdit(this);
    zq::win::setCtrlId(edit, searchId);
    row->addWidget(edit, 1);
    auto* hide = new QPushButton(QStringLiteral("&Hide selection"), this);
    zq::win::setCtrlId(hide, hideId);
    row->addWidget(hide);
    m_layout->insertLayout(0, row);
    connect(edit, &QLineEdit::returnPressed, this, [edit, search = std::move(search)] { search(edit->text()); });
    connect(hide, &QPushButton::clicked, this, [this] { onCommand(zq::frames::CmdHideSelection); });
    return edit;
}

CDynDatabase& CCodeListView::Facade() { return *State().facade; }
CExtDatabase& CCodeListView::Db() { return State().facade->m_database; }
std::int64_t CCodeListView::ActualLanguage() { return State().services->GetActualLanguage(); }

QString CCodeListView::LayoutFile() const
{
    QString path;
    State().services->GetOptionString(&path, u"guipath");
    return path;
}

QString CCodeListView::LayoutSection() const
{
    QString section;
    State().services->GetViewSection(&section, m_viewID);
    return section;
}

void CCodeListView::OnInitialUpdate()
{
    if (!State().facade || !State().services) {
        ModuleLog().LogSource(QStringLiteral("CCodeListView::OnInitialUpdate"), 2, u"Not connected");
        return;
    }
    s_DynServices& s = *State().services;
    std::vector<s_GridColumn> columns = Columns(s.GetOptionInt(u"grid_true_check"), s.GetOptionInt(u"grid_true_link"));
    m_grid->SetImageList(reinterpret_cast<const zq::win::ImageList*>(s.GetOptionHandle(u"igrid")));
    m_grid->SetToolTips(true, 5000);
    m_grid->Init(columns.data(), true, FixedColumnWidth(), true);
    m_grid->LoadLayout(CIniFile(LayoutFile()), LayoutSection());
    OnRefresh();
    s.RegisterChangeWindow(this);
}

void CCodeListView::SaveLayout()
{
    CIniFile ini(LayoutFile());
    m_grid->SaveLayout(ini, LayoutSection());
}

void CCodeListView::ReadAndFill()
{
    CExtWaitCursor wait;
    // Rows another connection deleted leave the cache first.
    UpdateCacheNow(Facade());
    CExtIDArray ids;
    m_checks.clear();
    if (ReadIDs(ids))
        for (const std::int64_t id : ids)
            m_checks.emplace(id, 0);
    FillFromMap();
}

void CCodeListView::FillFromMap()
{
    CExtWaitCursor wait;
    m_grid->SaveViewState();
    {
        CExtGridRedrawLock lock(*m_grid);
        m_grid->SetRowCount(static_cast<int>(m_checks.size()));
        int row = 0;
        for (const auto& entry : m_checks)
            m_grid->Data().GetRow(row++).key = entry.first;
        // Backwards: a record gone meanwhile takes its row with it.
        for (row = m_grid->Data().RowCount() - 1; row >= 0; --row)
            FillRow(row);
        m_grid->RestoreViewState();
        if (m_grid->GetCurRow() < 0 && m_grid->Data().RowCount() > 0)
            m_grid->SetCurRow(0);
    }
}

bool CCodeListView::FillRow(int row)
{
    const std::int64_t id = m_grid->Data().GetRow(row).key;
    const std::int64_t regID = ReadRecord(id);
    if (regID == 0) {
        m_checks.erase(id);
        m_grid->RemoveRow(row);
        return false;
    }
    s_Registration reg;
    Facade().rID2RElem(regID, reg, true);
    m_grid->Data().GetRow(row).rID = regID;
    const auto it = m_checks.find(id);
    const int check = it == m_checks.end() ? 0 : it->second;
    zq::win::COLORREF color = White;
    if (reg.IsDeleted())
        color = Deleted;
    if (check)
        color = Checked;
    m_grid->SetRowBackColor(row, color);
    m_grid->SetCell(row, 0, &check);
    SetRecordCells(row, reg);
    return true;
}

void CCodeListView::SetRegistrationCells(int row, const s_Registration& reg, int security, int writePermission,
                                         int language)
{
    const zq::frames::s_RecordTexts texts = zq::frames::RecordTextsOf(reg);
    if (security >= 0)
        m_grid->SetCell(row, security, texts.rights);
    if (writePermission >= 0)
        m_grid->SetCell(row, writePermission, texts.state);
    if (language >= 0)
        m_grid->SetCell(row, language, texts.language);
}

void CCodeListView::InsertRow(std::int64_t id)
{
    m_checks[id] = 0;
    const int row = m_grid->AddRow();
    m_grid->Data().GetRow(row).key = id;
    FillRow(row);
    m_grid->SelectRowByKey(id);
    m_grid->setFocus(Qt::OtherFocusReason);
}

bool CCodeListView::MayChange(std::int64_t rID)
{
    return MayChangeRecordNow(Facade(), rID);
}

bool CCodeListView::MayEdit(std::int64_t id)
{
    const std::int64_t rID = ReadRecord(id);
    if (rID == 0) {
        AppMessageBox(QStringLiteral("This record no longer exists !"), MB_ICONERROR);
        return false;
    }
    return MayChange(rID);
}

void CCodeListView::HideSelection()
{
    std::vector<s_GridSelItem> items;
    int current = -1;
    GetSelection(items, current);
    std::sort(items.begin(), items.end(), [](const s_GridSelItem& a, const s_GridSelItem& b) { return a.row > b.row; });
    for (const s_GridSelItem& sel : items) {
        m_checks.erase(sel.rowKey);
        m_grid->RemoveRow(sel.row);
    }
}

void CCodeListView::GetSelection(std::vector<s_GridSelItem>& items, int& current)
{
    GetGridSelection(*m_grid, items, current, 0, 0);
}

int CCodeListView::Find(int mode, const QString& text)
{
    return FindInGrid(*m_grid, mode, text);
}

bool CCodeListView::onCommand(UINT id)
{
    if (ExtGridOnCommand(*m_grid, id, false))
        return true;
    switch (id) {
    case zq::frames::CmdNew:
        if (!HasNew())
            break;
        if (State().facade)
            New();
        return true;
    case zq::frames::CmdRefresh:
        if (State().facade)
            OnRefresh();
        return true;
    case zq::frames::CmdHideSelection:
        if (!HasHide())
            break;
        HideSelection();
        return true;
    case zq::frames::CmdSaveLayout:
        SaveLayout();
        return CItemFormView::onCommand(id);
    default:
        break;
    }
    if (CItemFormView::onCommand(id))
        return true;
    return State().services->ExecuteFunction(this, static_cast<int>(id), CodeListFunctionPlace, 0) != 0;
}

bool CCodeListView::onCommandState(UINT id, zq::win::CmdState& state)
{
    if ((id == zq::frames::CmdNew && HasNew()) || id == zq::frames::CmdRefresh || (id == zq::frames::CmdHideSelection && HasHide())
        || ExtGridOnCommand(*m_grid, id, true)) {
        state.enabled = true;
        return true;
    }
    return CItemFormView::onCommandState(id, state);
}

void CCodeListView::contextMenuEvent(QContextMenuEvent* event)
{
    ShowGridFunctionMenu(State().services, *m_grid, this, event->globalPos(), 0, 0, FunctionMenuPlace());
}

zq::win::LRESULT CCodeListView::windowProc(UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    switch (msg) {
    case zq::win::WM_GRID_CELLCHANGED: {
        auto& change = *reinterpret_cast<s_GridCellChange*>(wParam);
        if (!State().facade || !m_grid->Data().IsValidRow(change.row))
            return 0;
        const std::int64_t id = m_grid->Data().GetRow(change.row).key;
        if (change.column == 0) {
            m_checks[id] = change.newValue.Int();
            CExtGridRedrawLock lock(*m_grid);
            FillRow(change.row);
            return 1;
        }
        return EditCell(change, id);
    }
    case zq::win::WM_RECORD_CHANGED: {
        const auto* change = reinterpret_cast<const s_RecordChange*>(wParam);
        if (!State().facade || change->objectType.OID != m_tableID)
            return 0;
        const int row = m_grid->Data().FindRowByRegID(change->registration.ID);
        if (row >= 0) {
            CExtGridRedrawLock lock(*m_grid);
            FillRow(row);
        }
        return 0;
    }
    default:
        return CItemFormView::windowProc(msg, wParam, lParam);
    }
}
