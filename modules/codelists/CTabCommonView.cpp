// The list of share and translation entries.
#include "modules/codelists/CTabCommonView.h"

#include "modules/codelists/CodelistsModule.h"

#include "core/AppMessageBox.h"
#include "core/db/LikePattern.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/CommandButton.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/GridFunctionMenu.h"
#include "ui/frames/SelectionDrag.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"
#include "ui/grid/GridColumn.h"
#include "ui/grid/GridCommands.h"
#include "protocol/OptionDefaults.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

using zq::win::LPARAM;
using zq::win::LRESULT;
using zq::win::UINT;
using zq::win::WPARAM;

namespace zq::codelists {

namespace {

// Fills a grid of entries on demand. Enter in the search field, caught by the event filter, runs
// Search, which reads matching IDs and hands them to ListEntries; WriteRow turns one entry with
// its registration and type into cells. The column table built in OnInitialUpdate and the Column
// enum share one order, which ties these steps together. Commands are tried here first, then in
// the base class, then in the ExecuteFunction service.
constexpr int CommonListViewID = 39009;
// A COLORREF holds blue in the high byte and red in the low one, so the hex digits run opposite to
// RGB order: 0xFFA0A0 is blue 255, green 160, red 160.
constexpr zq::win::COLORREF CommonRowChecked = 0xFFA0A0;  // RGB(160, 160, 255)
constexpr zq::win::COLORREF CommonRowDeleted = 0x8080FF;  // RGB(255, 128, 128)

} // namespace

CTabCommonView::CTabCommonView(QWidget* parent)
    : CCommonEntriesView(CommonListViewID, parent)
{
    m_search = new QLineEdit(this);
    zq::win::setCtrlId(m_search, IdSearchText);
    auto* hide = new QPushButton(QStringLiteral("&Hide selection"), this);
    zq::win::setCtrlId(hide, IdHide);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Search"), this));
    top->addWidget(m_search, 1);
    top->addWidget(hide);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    connect(hide, &QPushButton::clicked, this, [this] { HideSelection(); });
    zq::win::KeepButtonAsCommand(*hide, *this, zq::frames::CmdHideSelection);
    // Without this filter the view's eventFilter would not see the field's key presses, and Enter
    // would not start a search.
    m_search->installEventFilter(this);
    SetColumns({ColCheck, ColActive, ColName});
}

void CTabCommonView::OnInitialUpdate()
{
    using zq::grid::MakeGridColumn;
    s_DynServices* s = State().services;
    // A missing service block or a null GetOptionInt counts as option value 0.
    const int mark = s && s->GetOptionInt ? s->GetOptionInt(u"grid_true_check") : 0;
    // The order must follow the Column enum, because WriteRow addresses cells by those indices.
    // InitGridWith gets a bare pointer without a count, so the ninth, default-built element closes
    // the list of eight. The check column carries the option in the upper 16 bits of its last
    // argument: a value of 3 becomes 0x30000.
    const std::array<zq::grid::s_GridColumn, 9> columns = {
        MakeGridColumn(u"Check", 18, zq::grid::GD_CHECK, 400, true, (mark & 0xFFFF) << 16),
        MakeGridColumn(u"Security", -1, zq::grid::GD_EDITTEXT, 400, false, zq::grid::EditTextWhole),
        MakeGridColumn(u"Write permission", 19, zq::grid::GD_EDITTEXT, 400, false),
        MakeGridColumn(u"Name", -1, zq::grid::GD_ACTION, 5000, true, zq::grid::EditByDblClick),
        MakeGridColumn(u"Type", -1, zq::grid::GD_ACTION, 2000, true),
        MakeGridColumn(u"Active", -1, zq::grid::GD_CHECK, 400, true),
        MakeGridColumn(u"Last changed", -1, zq::grid::GD_DATE, 1500, false, 4),
        MakeGridColumn(u"Icon", 31, zq::grid::GD_PICTURE, 400, false, 1),
        zq::grid::s_GridColumn {},
    };
    InitGridWith(columns.data());
    if (s && s->RegisterChangeWindow)
        s->RegisterChangeWindow(this);
}

void CTabCommonView::Search()
{
    CDynDatabase* facade = State().facade;
    s_DynServices* s = State().services;
    if (!facade)
        return;
    // Runs before the query, so the earlier entries are forgotten even when the query fails or
    // finds nothing.
    ForgetShownEntries();
    // The typed text is bound and its %, _ and \ escaped.
    const QString sql = QStringLiteral("SELECT ID, REG_ID FROM \"%1\" WHERE TEXT LIKE ?%2 ORDER BY ID")
                            .arg(facade->m_tabCommon.GetTableName(), QLatin1String(zq::db::LikeEscape));
    CIDPairArray found;
    {
        // The inner block ends the wait cursor before a message box can open.
        CExtWaitCursor wait;
        if (!facade->m_database.SQL(found, sql, false,
                                    {zq::db::LikeContains(m_search->text(), zq::db::LikeColumn::Stored)}))
            return;  // reported by the connection
    }
    if (found.empty()) {
        AppMessageBox(QStringLiteral("No records found"));
        return;  // the rows stay on screen until the next refresh
    }
    // Zero or a negative limit means no cap. With a limit of 1000, 1500 hits are cut to the 1000
    // lowest IDs after a message, while exactly 1000 pass without one.
    const int gridMax = zq::dyn::GridMax(s);
    if (gridMax > 0 && found.GetSize() > gridMax) {
        AppMessageBox(QStringLiteral("More than %1 records found. Result was truncated").arg(gridMax));
        found.resize(static_cast<std::size_t>(gridMax));
    }
    std::vector<std::int64_t> ids;
    ids.reserve(found.size());
    // Only the entry ID, the first of the pair, is passed on.
    for (const auto& pair : found)
        ids.push_back(pair.first);
    ListEntries(std::move(ids), false);
}

void CTabCommonView::WriteRow(int gridRow, int mark, const s_Common& entry, const s_Registration& reg,
                              const s_ObjectType& type)
{
    // The check, active and icon cells are set through a pointer to an int, so the flag and the
    // icon number are put into locals first.
    const int active = (entry.SET0 & COMMON_ACTIVE) ? 1 : 0;
    const int icon = type.ICON;
    // The check mark wins over deletion: a deleted row that is checked gets the checked colour,
    // and shows the deleted one only while unchecked. Other rows are white.
    m_grid->SetRowBackColor(gridRow, mark ? CommonRowChecked : reg.IsDeleted() ? CommonRowDeleted : 0xFFFFFF);
    m_grid->SetCell(gridRow, ColCheck, &mark);
    m_grid->SetCell(gridRow, ColSecurity, FormatRecordRights(reg));
    m_grid->SetCell(gridRow, ColWritePermission, GetRecordStateChar(reg));
    m_grid->SetCell(gridRow, ColName, entry.TEXT);
    m_grid->SetCell(gridRow, ColType, type.NAME);
    m_grid->SetCell(gridRow, ColActive, &active);
    m_grid->SetCell(gridRow, ColLastChanged, reg.DATA_CHANGE);
    m_grid->SetCell(gridRow, ColIcon, &icon);
}

bool CTabCommonView::BeginDrag(WPARAM grid)
{
    return DragGridSelection(*m_grid, grid, ColCheck, State().services);
}

bool CTabCommonView::OnContextMenu(const QPoint& globalPos)
{
    ShowGridFunctionMenu(State().services, *m_grid, this, globalPos, 0, 0, zq::frames::FunctionMenuAt::DataCell);
    return true;
}

bool CTabCommonView::onCommandState(UINT id, zq::win::CmdState& state)
{
    if (id == zq::frames::CmdHideSelection) {
        // The command stays enabled whether or not rows are selected.
        state.enabled = true;
        return true;
    }
    return CCommonEntriesView::onCommandState(id, state);
}

bool CTabCommonView::onCommand(UINT id)
{
    if (id == zq::frames::CmdHideSelection) {
        HideSelection();
        return true;
    }
    // The base class sees the command first. CmdSaveLayout yields false whatever the base answered
    // and is not passed to ExecuteFunction; another command the base handled yields true.
    if (CCommonEntriesView::onCommand(id) || id == zq::frames::CmdSaveLayout)
        return id != zq::frames::CmdSaveLayout;
    s_DynServices* s = State().services;
    // A nonzero result counts as handled; without the service the command is reported as
    // unhandled.
    return s && s->ExecuteFunction && s->ExecuteFunction(this, static_cast<int>(id), 8, 0) != 0;
}

LRESULT CTabCommonView::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == zq::win::WM_GRID_BEGINDRAG)
        return BeginDrag(wParam) ? 1 : 0;
    return CCommonEntriesView::windowProc(msg, wParam, lParam);
}

bool CTabCommonView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main key as Key_Return and the keypad one as Key_Enter, so both are
        // tested. Returning true stops the key press here, before the field or a parent can act on
        // it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Search();
            return true;
        }
    }
    return CCommonEntriesView::eventFilter(watched, event);
}

} // namespace zq::codelists
