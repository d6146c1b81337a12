// The code-list views' grid, map of checks, refresh, cell edits, hiding and
// change notices.
#include "modules/codelists/CCodeListView.h"

#include "modules/codelists/CodelistsModule.h"

#include "core/CIniFile.h"
#include "catalogue/RowReader.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/CommandButton.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/MayChangeRecordNow.h"
#include "ui/frames/RecordChange.h"
#include "ui/frames/RecordGoneMessage.h"
#include "ui/frames/RecordTexts.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridColumn.h"
#include "ui/grid/GridCommands.h"
#include "ui/grid/GridSelection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace zq::codelists;
using namespace zq::grid;
using zq::frames::s_KeyedRow;
using zq::win::UINT;

namespace {
// Functions placed for a list view's right-click menu.
constexpr int CodeListFunctionPlace = 8;
} // namespace

// Keeps a grid in step with m_listed, the list of keyed rows that also holds the user's check
// marks. IDs or a query go to m_stream, which lists the rows through the hooks; ReadRecord then
// turns a key into a registration ID, with 0 meaning that the record is gone, and WriteRow puts
// the row into the grid. Cell edits and change notices come back to single rows through FillRow.
// Marks are taken from m_listed whenever a row is rewritten, so a new mark must be stored there
// first. The facade and services must be connected before OnInitialUpdate, which sets up the
// columns, loads the layout and fills the grid in that order.
CCodeListView::CCodeListView(QWidget* parent, int viewID, std::int64_t tableID, const char* objectName)
    : CItemFormView(parent), m_viewID(viewID), m_tableID(tableID)
{
    setObjectName(QString::fromLatin1(objectName));
    m_layout = new QVBoxLayout(this);
    m_grid = new CExtGrid(this);
    SetListGrid(m_grid);
    zq::win::setCtrlId(m_grid, IdGrid);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_layout->addWidget(m_grid, 1);
    m_stream = std::make_unique<zq::frames::CListedRowsStream<s_KeyedRow>>(m_listed, *m_grid);
}

// The picture number travels in the upper 16 bits of the column flags, so picture 2 becomes
// 0x20000 and the lower bits stay clear. The shift is done unsigned to keep a large number from
// overflowing a signed int.
s_GridColumn CCodeListView::CheckColumn(const char16_t* title, int picture, int width, bool editable)
{
    s_GridColumn c = MakeGridColumn(title, -1, GD_CHECK, width, editable, static_cast<int>(static_cast<std::uint32_t>(picture) << 16));
    c.askToggle = editable ? 1 : 0;
    return c;
}

s_GridColumn CCodeListView::Column(const char16_t* title, int domain, int width, bool editable, int flags)
{
    // Cells the view edits itself open on a double click (and Enter).
    return MakeGridColumn(title, -1, domain, width, editable, (domain == GD_ACTION ? EditByDblClick : 0) | flags);
}

// The row is put at index 0, above the grid, and the view's layout takes it over from the caller.
// The search runs on Enter, not while typing.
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
    // The lambda owns the search function, since the parameter is gone once this method returns.
    // Naming the view as context ends the connection with it.
    connect(edit, &QLineEdit::returnPressed, this, [edit, search = std::move(search)] { search(edit->text()); });
    // Going through onCommand puts the button under the same HasHide test as the command.
    connect(hide, &QPushButton::clicked, this, [this] { onCommand(zq::frames::CmdHideSelection); });
    zq::win::KeepButtonAsCommand(*hide, *this, zq::frames::CmdHideSelection);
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

// The section is chosen by the view's ID, while the file comes from a general option.
QString CCodeListView::LayoutSection() const
{
    QString section;
    State().services->GetViewSection(&section, m_viewID);
    return section;
}

// Without a facade or services the grid gets no columns and no rows, and the view is not
// registered for changes.
void CCodeListView::OnInitialUpdate()
{
    if (!State().facade || !State().services) {
        ModuleLog().LogSource(QStringLiteral("CCodeListView::OnInitialUpdate"), LogLevel::Error, u"Not connected");
        return;
    }
    s_DynServices& s = *State().services;
    std::vector<s_GridColumn> columns = Columns(s.GetOptionInt(u"grid_true_check"), s.GetOptionInt(u"grid_true_link"));
    m_grid->SetImageList(reinterpret_cast<const zq::win::ImageList*>(s.GetOptionHandle(u"igrid")));
    m_grid->SetToolTips(true, 5000);
    m_grid->Init(columns.data(), true, FixedColumnWidth(), true);
    // The saved layout is applied to the columns Init has just set up, and before any rows arrive.
    m_grid->LoadLayout(CIniFile(LayoutFile()), LayoutSection());
    OnRefresh();
    // Registered last, so the first listing is complete before change notices are asked for.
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
    // A failed read may have left some IDs behind; they are dropped, so the grid shows nothing
    // rather than part of a list.
    if (!ReadIDs(ids))
        ids.clear();
    ListIDs(std::vector<std::int64_t>(ids.begin(), ids.end()), false);
}

// Builds the callbacks by which the stream identifies, reads and draws rows. Those that read or
// draw call back into this view, so they must not be used after it is gone.
std::shared_ptr<zq::frames::ListedRowsHooks<s_KeyedRow>> CCodeListView::ListHooks(bool keepMarks)
{
    auto hooks = std::make_shared<zq::frames::ListedRowsHooks<s_KeyedRow>>();
    hooks->keyOf = [](const s_KeyedRow& row) { return row.key; };
    hooks->rIDOf = [](const s_KeyedRow& row) { return row.rID; };
    // A row is listed under its key: several rows may belong to one record
    // (the texts of a record), and each is listed, marked and hidden alone.
    hooks->recordOf = [](const s_KeyedRow& row) { return row.key; };
    // A result of false reports that no record stands behind the key any more.
    hooks->readKey = [this](std::int64_t id, s_KeyedRow& row) {
        row.key = id;
        row.rID = ReadRecord(id);
        return row.rID != 0;
    };
    // A copy of readKey is captured, not hooks itself: a shared_ptr held by a lambda inside its
    // own object would never be released.
    hooks->read = [readKey = hooks->readKey](CRecordsetU& rs, s_KeyedRow& row) {
        int column = 0;
        const std::int64_t id = zq::catalogue::ReadNumber(rs, column);
        // With one column the record has to be read to learn its rID. With two, the statement must
        // select the key first and the rID second: a result of 12 and 340 lists key 12 under
        // registration 340.
        if (rs.GetFieldCount() < 2)
            return readKey(id, row);
        // A statement that gives the record's rID as well lists the row
        // without reading its record: the rows of a long list do not all
        // pass through the table's cache.
        row.key = id;
        row.rID = zq::catalogue::ReadNumber(rs, column);
        return row.rID != 0;
    };
    // The result of ReadRecord is ignored because the rID from the listing is used. The call still
    // has to come right before WriteRow, which gets no record handed to it; FillRow and InsertRow
    // also read first.
    hooks->fill = [this](CExtGrid&, int gridRow, const s_KeyedRow& row) {
        // A record gone since it was listed keeps its row, without texts,
        // until its notice: an edit there is told that it is gone.
        ReadRecord(row.key);
        WriteRow(gridRow, row.key, row.rID, row.mark);
    };
    // For a refill of the same rows, carry copies the old mark to the newly read row, and carries
    // picks out the rows that have a mark to hand on.
    if (keepMarks) {
        hooks->carry = [](const s_KeyedRow& listed, s_KeyedRow& row) { row.mark = listed.mark; };
        hooks->carries = [](const s_KeyedRow& row) { return row.mark != 0; };
    }
    return hooks;
}

// std::unique drops only equal neighbours, so the sort must come first: 7, 3, 7 becomes 3, 7. Rows
// are therefore requested in ID order, whatever order the caller had. The first row becomes
// current only when the grid has no current row.
void CCodeListView::ListIDs(std::vector<std::int64_t> ids, bool keepMarks)
{
    CExtWaitCursor wait;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    m_stream->Start(std::move(ids), zq::frames::ListedRowsLimit::None(), ListHooks(keepMarks));
    if (m_grid->GetCurRow() < 0 && m_grid->Data().RowCount() > 0)
        m_grid->SetCurRow(0);
}

// Marks are not carried over to a new query. The return value is the number of rows the stream
// reports as shown, and with none the current row is left alone.
int CCodeListView::ListQuery(zq::frames::ListedRowsQuery query, const zq::frames::ListedRowsLimit& limit,
                             bool keepIfNone)
{
    CExtWaitCursor wait;
    const int shown = m_stream->Start(Db(), std::move(query), limit, ListHooks(false), keepIfNone);
    if (shown > 0 && m_grid->GetCurRow() < 0)
        m_grid->SetCurRow(0);
    return shown;
}

// Lists the present keys again with their marks and without asking ReadIDs, so records made in the
// meantime do not appear. Keys of 0 stand for no record and are skipped.
void CCodeListView::RefillListed()
{
    std::vector<std::int64_t> ids;
    for (const s_KeyedRow& row : m_listed.Rows())
        if (row.key != 0)
            ids.push_back(row.key);
    ListIDs(std::move(ids), true);
}

// Reads the record anew and redraws its row. If it is gone, the row leaves both m_listed and the
// grid, and false tells the caller that the index no longer refers to it.
bool CCodeListView::FillRow(int row)
{
    zq::grid::s_GridRow& data = m_grid->Data().GetRow(row);
    const std::int64_t id = data.key;
    const std::int64_t regID = ReadRecord(id);
    if (regID == 0) {
        m_listed.Forget(id);
        m_grid->RemoveRow(row);
        return false;
    }
    // A grid row without an entry in m_listed is drawn unmarked.
    s_KeyedRow* listed = m_listed.Find(id);
    WriteRow(row, id, regID, listed ? listed->mark : 0);
    return true;
}

// Storing the rID in the grid row is what lets OnRecordChanged find it later by registration.
void CCodeListView::WriteRow(int row, std::int64_t id, std::int64_t regID, int check)
{
    s_Registration reg;
    Facade().rID2RElem(regID, reg, true);
    zq::grid::s_GridRow& data = m_grid->Data().GetRow(row);
    data.key = id;
    data.rID = regID;
    zq::win::COLORREF color = White;
    if (reg.IsDeleted())
        color = Deleted;
    // Tested after the deleted state, so a checked row shows the check colour even when its record
    // is deleted.
    if (check)
        color = Checked;
    m_grid->SetRowBackColor(row, color);
    // Column 0 is reserved for the mark; OnCellChanged relies on the same position.
    m_grid->SetCell(row, 0, &check);
    SetRecordCells(row, reg);
}

// A negative column number means the view does not have that column, and its text is left out.
void CCodeListView::SetRegistrationCells(int row, const s_Registration& reg, int security, int writePermission,
                                         int language)
{
    if (reg.ID == 0)
        return;  // a registration that is gone has no texts
    const zq::frames::s_RecordTexts texts = zq::frames::RecordTextsOf(reg);
    if (security >= 0)
        m_grid->SetCell(row, security, texts.rights);
    if (writePermission >= 0)
        m_grid->SetCell(row, writePermission, texts.state);
    if (language >= 0)
        m_grid->SetCell(row, language, texts.language);
}

// The row is added at the end, not at its place in ID order, and enters m_listed as well as the
// grid so that later marks and refills include it. A record that cannot be read adds nothing.
void CCodeListView::InsertRow(std::int64_t id)
{
    const std::int64_t regID = ReadRecord(id);
    if (regID == 0)
        return;
    m_listed.Append(id, {id, regID, 0});
    const int row = m_grid->AddRow();
    WriteRow(row, id, regID, 0);
    m_grid->SelectRowByKey(id);
    m_grid->setFocus(Qt::OtherFocusReason);
}

bool CCodeListView::MayChange(std::int64_t rID)
{
    return MayChangeRecordNow(Facade(), rID);
}

// The record is read again, since it may have gone after it was listed. ReadRecord then gives 0,
// so the message takes the rID remembered in m_listed, or 0 if the key is not listed. The row
// itself stays.
bool CCodeListView::MayEdit(std::int64_t id)
{
    const std::int64_t rID = ReadRecord(id);
    if (rID == 0) {
        const s_KeyedRow* listed = m_listed.Find(id);
        zq::frames::SayRecordGone(listed ? listed->rID : 0);
        return false;
    }
    return MayChange(rID);
}

void CCodeListView::HideSelection()
{
    std::vector<s_GridSelItem> items;
    int current = -1;
    GetSelection(items, current);
    m_listed.HideByKey(*m_grid, std::move(items));
}

void CCodeListView::GetSelection(std::vector<s_GridSelItem>& items, int& current)
{
    GetGridSelection(*m_grid, items, current, 0, 0);
}

int CCodeListView::Find(int mode, const QString& text)
{
    return FindInGrid(*m_grid, mode, text);
}

// The view's own commands come first, then the base class, and last the services' functions, where
// a non-zero result counts as handled.
bool CCodeListView::onCommand(UINT id)
{
    switch (id) {
    case zq::frames::CmdNew:
        // A view without this command does not swallow it: the break passes it on to the base
        // class and the functions.
        if (!HasNew())
            break;
        // Without a facade nothing is done, yet the command still counts as handled.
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
        // The base class gets this command too, after the grid's layout has been written.
        return CItemFormView::onCommand(id);
    default:
        break;
    }
    if (CItemFormView::onCommand(id))
        return true;
    return State().services->ExecuteFunction(this, static_cast<int>(id), CodeListFunctionPlace, 0) != 0;
}

// Uses the same HasNew and HasHide tests as onCommand, so a command is not enabled here for a view
// that would pass it on. Other commands are left to the base class.
bool CCodeListView::onCommandState(UINT id, zq::win::CmdState& state)
{
    if ((id == zq::frames::CmdNew && HasNew()) || id == zq::frames::CmdRefresh || (id == zq::frames::CmdHideSelection && HasHide())) {
        state.enabled = true;
        return true;
    }
    return CItemFormView::onCommandState(id, state);
}

bool CCodeListView::OnContextMenu(const QPoint& globalPos)
{
    ShowGridFunctionMenu(State().services, *m_grid, this, globalPos, 0, 0, FunctionMenuPlace());
    return true;
}

// A click in column 0 changes only the mark, without MayEdit or EditCell being called here. Other
// columns go to EditCell with the row's key.
zq::win::LRESULT CCodeListView::OnCellChanged(s_GridCellChange& change)
{
    if (!State().facade || !m_grid->Data().IsValidRow(change.row))
        return 0;
    const std::int64_t id = m_grid->Data().GetRow(change.row).key;
    if (change.column == 0) {
        // The mark must be stored before FillRow, which takes it from m_listed and would otherwise
        // draw the old one.
        if (s_KeyedRow* listed = m_listed.Find(id))
            listed->mark = change.newValue.Int();
        CExtGridRedrawLock lock(*m_grid);
        FillRow(change.row);
        return 1;
    }
    return EditCell(change, id);
}

// Notices for other tables are ignored, and a record that is not in the grid is not added.
void CCodeListView::OnRecordChanged(const s_RecordChange& change)
{
    if (!State().facade || change.objectType.OID != m_tableID)
        return;
    const int row = m_grid->Data().FindRowByRegID(change.registration.ID);
    if (row >= 0) {
        // FillRow may rewrite several cells or remove the row, so redrawing is held until it is
        // done.
        CExtGridRedrawLock lock(*m_grid);
        FillRow(row);
    }
}
