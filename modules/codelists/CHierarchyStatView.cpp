// The unsorted-records view: the filter list and its commands, the search,
// the grid of found records and its notices.
#include "modules/codelists/CHierarchyStatView.h"

#include "modules/codelists/CodelistsModule.h"
#include "modules/codelists/UnsortedSearch.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "catalogue/RowReader.h"
#include "core/db/CDBException.h"
#include "dialogs/CPendingDlgThr.h"
#include "facade/CDynDatabase.h"
#include "facade/RecordChangeNow.h"
#include "platform/qtlayer/CommandButton.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/CExtList.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/GridFunctionMenu.h"
#include "ui/frames/RecordTexts.h"
#include "ui/frames/RecordChange.h"
#include "ui/frames/SelectionDrag.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"
#include "ui/grid/GridCommands.h"
#include "ui/grid/GridSelection.h"
#include "protocol/OptionDefaults.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

using zq::win::LPARAM;
using zq::win::LRESULT;
using zq::win::UINT;
using zq::win::WPARAM;

namespace zq::codelists {

namespace {

// LayoutSection asks the services for the ini section belonging to this number; the grid layout is
// loaded from and saved to that section.
constexpr int ViewID = 39013;
const QString FilterSection = QStringLiteral("STD_FILTER");
const QString NewFilterName = QStringLiteral("new filter");

// Fills one column description. An image of -1 is passed for the columns that show none, and the
// meaning of flags depends on the domain of the column.
zq::grid::s_GridColumn GridColumn(const char16_t* title, int image, int domain, int width, bool editable, int flags = 0)
{
    zq::grid::s_GridColumn c;
    c.SetTitle(QString::fromUtf16(title));
    c.image = image;
    c.domain = domain;
    c.width = width;
    c.editable = editable ? 1 : 0;
    c.flags = flags;
    return c;
}

// Falls back to 0 when the services or their language function are missing; the text lookups are
// then made with language 0.
std::int64_t Language()
{
    s_DynServices* s = State().services;
    return s && s->GetActualLanguage ? s->GetActualLanguage() : 0;
}

} // namespace

// Only the controls are made here. Columns, saved layout and filters follow in OnInitialUpdate, so
// the grid has no columns until that has run.
CHierarchyStatView::CHierarchyStatView(QWidget* parent)
    : CItemFormView(parent)
{
    BuildControls();
}

CHierarchyStatView::~CHierarchyStatView() = default;

void CHierarchyStatView::BuildControls()
{
    auto* add = zq::win::withCtrlId(new QPushButton(QStringLiteral("&Add"), this), IdAdd);
    auto* edit = zq::win::withCtrlId(new QPushButton(QStringLiteral("&Edit"), this), IdEdit);
    auto* del = zq::win::withCtrlId(new QPushButton(QStringLiteral("&Del"), this), IdDelete);
    m_list = zq::win::withCtrlId(new CExtList(this), IdFilters);
    m_list->setMaximumHeight(110);
    auto* search = zq::win::withCtrlId(new QPushButton(QStringLiteral("&Search"), this), IdSearch);
    auto* hide = zq::win::withCtrlId(new QPushButton(QStringLiteral("&Hide selection"), this), IdHide);
    m_scheduledFor = zq::win::withCtrlId(new QLabel(this), IdScheduledFor);
    m_all = zq::win::withCtrlId(new QLabel(this), IdAll);
    m_owner = zq::win::withCtrlId(new QLabel(this), IdOwner);
    m_found = zq::win::withCtrlId(new QLabel(this), IdFound);
    m_grid = zq::win::withCtrlId(new CExtGrid(this), IdGrid);
    // The stream works on m_listed, the rows held in memory, and on the grid that shows them, so
    // it can be made only after the grid. Search and ListRecords both run through this one stream,
    // which lets a new run replace the previous one.
    m_stream = std::make_unique<zq::frames::CListedRowsStream<s_UnsortedRow>>(m_listed, *m_grid);
    // The timer repeats four times a second while a search is running. Search starts it, and
    // EndSearch or ServeSearchWindow stops it.
    m_progress.setInterval(250);
    connect(&m_progress, &QTimer::timeout, this, [this] { ServeSearchWindow(); });
    m_scheduledFor->setMinimumWidth(140);
    for (QLabel* count : {m_all, m_owner, m_found})
        count->setMinimumWidth(90);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("Filter"), this));
    buttons->addStretch(1);
    for (QPushButton* b : {add, edit, del})
        buttons->addWidget(b);
    auto* filters = new QVBoxLayout;
    filters->addLayout(buttons);
    filters->addWidget(m_list);
    filters->addWidget(search, 0, Qt::AlignRight);

    auto* statistics = new QGroupBox(QStringLiteral("Statistics"), this);
    auto* stats = new QGridLayout(statistics);
    stats->addWidget(new QLabel(QStringLiteral("Scheduled for"), statistics), 0, 0);
    stats->addWidget(m_scheduledFor, 0, 1, 1, 3);
    stats->addWidget(new QLabel(QStringLiteral("Records"), statistics), 1, 0);
    stats->addWidget(new QLabel(QStringLiteral("All"), statistics), 2, 0);
    stats->addWidget(m_all, 2, 1);
    stats->addWidget(new QLabel(QStringLiteral("Owner"), statistics), 3, 0);
    stats->addWidget(m_owner, 3, 1);
    stats->addWidget(new QLabel(QStringLiteral("Found"), statistics), 4, 0);
    stats->addWidget(m_found, 4, 1);
    stats->setColumnStretch(3, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(statistics);
    right->addWidget(hide, 0, Qt::AlignRight);

    auto* top = new QHBoxLayout;
    top->addLayout(filters, 1);
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);

    // The filter commands answer a click only.
    connect(add, &QPushButton::clicked, this, [this] { AddFilter(); });
    connect(edit, &QPushButton::clicked, this, [this] { EditFilter(CaretFilterID()); });
    connect(del, &QPushButton::clicked, this, [this] { DeleteFilter(); });
    connect(search, &QPushButton::clicked, this, [this] { Search(); });
    connect(hide, &QPushButton::clicked, this, [this] { HideSelection(); });
    zq::win::KeepButtonAsCommand(*hide, *this, zq::frames::CmdHideSelection);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { Search(); });
    // Lets eventFilter see the key presses of the list before the list handles them itself.
    m_list->installEventFilter(this);
    SetListGrid(m_grid);
}

// Describes the columns. Their order must match the Col constants that WriteRow and OnCellChanged
// address cells by, so a column added here needs its constant at the same position.
void CHierarchyStatView::InitGrid()
{
    using namespace zq::grid;
    s_DynServices* s = State().services;
    // The option goes into the upper 16 bits of the Check column's flags. An option value of 5
    // becomes 0x50000; the mask drops anything above its lower 16 bits.
    const int mark = s && s->GetOptionInt ? s->GetOptionInt(u"grid_true_check") : 0;
    std::array<s_GridColumn, 8> columns = {
        GridColumn(u"Check", 18, GD_CHECK, 400, true, (mark & 0xFFFF) << 16),
        GridColumn(u"Security", -1, GD_EDITTEXT, 400, false, EditTextWhole),
        GridColumn(u"Write permission", 19, GD_EDITTEXT, 400, false),
        GridColumn(u"Icon", 5, GD_PICTURE, 400, false, 1),
        GridColumn(u"Language", 9, GD_EDITTEXT, 400, false, EditTextWhole | EditTextLanguages),
        GridColumn(u"Name", -1, GD_ACTION, 5000, true, EditByDblClick),
        GridColumn(u"Last changed", -1, GD_DATE, 1500, false, 4),
        s_GridColumn {},
    };
    if (s && s->GetOptionHandle)
        m_grid->SetImageList(reinterpret_cast<const zq::win::ImageList*>(s->GetOptionHandle(u"igrid")));
    m_grid->SetToolTips(true, 5000);
    m_grid->Init(columns.data(), true, 700, true);
}

// Gives the path of the file that holds both the grid layout and the filters. It stays empty when
// the services cannot supply it.
QString CHierarchyStatView::LayoutFile() const
{
    QString path;
    if (s_DynServices* s = State().services; s && s->GetOptionString)
        s->GetOptionString(&path, u"guipath");
    return path;
}

QString CHierarchyStatView::LayoutSection() const
{
    QString section;
    if (s_DynServices* s = State().services; s && s->GetViewSection)
        s->GetViewSection(&section, ViewID);
    return section;
}

// The order matters: LoadLayout applies to columns, so InitGrid comes first, and the filters must
// know their file before Load and be loaded before they can fill the list. The window registers
// for record changes last, when everything OnRecordChanged touches is set up.
void CHierarchyStatView::OnInitialUpdate()
{
    InitGrid();
    m_grid->LoadLayout(CIniFile(LayoutFile()), LayoutSection());
    m_filters.SetFile(LayoutFile(), FilterSection);
    m_filters.Load();
    m_filters.FillList(*m_list, true, true);
    if (s_DynServices* s = State().services; s && s->RegisterChangeWindow)
        s->RegisterChangeWindow(this);
}

// ---- the filter commands ---------------------------------------------------------------

std::int64_t CHierarchyStatView::CaretFilterID() const
{
    // Keys of 0 or less do not belong to a filter. They all become 0, so the callers need only
    // that one test.
    const std::int64_t id = m_list->GetCaretKey();
    return id > 0 ? id : 0;
}

// Stores a new filter under a free name before its editor opens. Cancelling that editor therefore
// does not take the filter back; it stays in the list with the values set here.
void CHierarchyStatView::AddFilter()
{
    s_RecordFilter filter;
    filter.mode = FILTER_OWNER_USER;
    filter.name = NewFilterName;
    // Tries the plain name first and then appends 1, 2 and so on. With "new filter" and "new
    // filter1" in the list, the result is "new filter2".
    for (int n = 1; !m_list->findItems(filter.name, Qt::MatchExactly).isEmpty(); ++n)
        filter.name = NewFilterName + QString::number(n);

    s_DynServices* s = State().services;
    // The current time in milliseconds serves as the ID. Two filters made within the same
    // millisecond would share it, and without the time service it would be 0; both cases are
    // refused below.
    const std::int64_t id = s && s->GetTimeMs ? s->GetTimeMs() : 0;
    if (id <= 0 || m_filters.Contains(id)) {
        AppMessageBox(QStringLiteral("ID %1 is not unique").arg(id));
        return;
    }
    m_filters.SetAt(id, filter);
    if (!m_filters.Save()) {
        // The entry is taken out again, so that the filters in memory do not hold one that the
        // file lacks.
        m_filters.RemoveKey(id);
        AppMessageBox(QStringLiteral("Save failed"));
        return;
    }
    m_filters.UpdateListItem(id, *m_list, true);
    EditFilter(id);
}

void CHierarchyStatView::EditFilter(std::int64_t id)
{
    if (id == 0)
        return;
    s_RecordFilter filter;
    if (!m_filters.Lookup(id, filter)) {
        AppMessageBox(QStringLiteral("Record with ID %1 does not exist").arg(id));
        return;
    }
    // The editor works on a copy, so a cancelled edit leaves the stored filter as it was. The
    // state before the edit is kept because SetAt overwrites it before the save, and a failed save
    // has to put it back.
    const s_RecordFilter kept = filter;
    if (!m_filters.EditFilter(filter))
        return;
    m_filters.SetAt(id, filter);
    if (!m_filters.Save()) {
        m_filters.SetAt(id, kept);
        AppMessageBox(QStringLiteral("Save failed"));
        return;
    }
    m_filters.UpdateListItem(id, *m_list, true);
}

void CHierarchyStatView::DeleteFilter()
{
    const std::int64_t id = CaretFilterID();
    if (id == 0)
        return;
    const QString question = QStringLiteral("Are you sure you want to delete filter: '%1'").arg(m_filters.GetName(id));
    if (AppMessageBox(question, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // The list item goes only when Delete reports success; otherwise the filter stays visible and
    // can be deleted again.
    if (m_filters.Delete(id))
        m_filters.UpdateListItem(id, *m_list, false);
}

void CHierarchyStatView::SaveInterface()
{
    CIniFile ini(LayoutFile());
    m_grid->SaveLayout(ini, LayoutSection());
    // The filter at the caret becomes the default. This must precede Save, which writes it
    // together with the filters, and the list is then filled anew from that state.
    m_filters.SetDefault(CaretFilterID());
    if (!m_filters.Save())
        AppMessageBox(QStringLiteral("Save failed"));
    m_filters.FillList(*m_list, true, true);
}

// ---- the search --------------------------------------------------------------------------

bool CHierarchyStatView::CheckParents(std::int64_t rID, const s_RecordFilter& filter)
{
    // True keeps the record in the list. Without a database or after a failed read nothing is
    // known against it, so only a completed test can remove a row.
    CDynDatabase* facade = State().facade;
    if (!facade)
        return true;
    try {
        return PassesParentTest(facade->m_database, rID, filter);
    } catch (const CDBException& e) {
        // A record whose parents cannot be read stays as it is listed.
        ModuleLog().LogSource(QStringLiteral("CHierarchyStatView::CheckParents"), LogLevel::Error, u"%s", e.m_strError);
        return true;
    }
}

// Checks the filter, ends any search still running, opens the progress window and starts the
// stream with one statement. The rows arrive through the read hook, which counts and selects them.
// From then on the timer drives ServeSearchWindow, until the stream's ended hook or a pressed stop
// leads to EndSearch.
void CHierarchyStatView::Search()
{
    const std::int64_t id = CaretFilterID();
    if (id == 0) {
        AppMessageBox(QStringLiteral("No filter selected"));
        return;
    }
    // The filter is copied into a member because it is needed after this method returns:
    // CountTotal builds its statement from it and OnRecordChanged tests changed records against
    // it.
    m_filters.Lookup(id, m_current);
    if (m_current.types.empty()) {
        AppMessageBox(QStringLiteral("Filter has no record types selected"));
        return;
    }
    CDynDatabase* facade = State().facade;
    s_DynServices* s = State().services;
    if (!facade || !s)
        return;
    // A negative number means that no owner could be determined. An owner of 0 is valid and is
    // shown as "All" when the search ends.
    const std::int64_t owner = m_current.GetOwnerID(*facade);
    if (owner < 0) {
        AppMessageBox(QStringLiteral("No valid owner selected"));
        return;
    }

    CExtWaitCursor wait;
    // The old stream is stopped before its window is closed, so no row of the earlier search can
    // be added to the counters that are reset next.
    m_stream->Stop();
    if (m_pending)
        EndSearch(true);
    // Resets the counters and keeps the owner for the label. A total below 0 means not counted
    // yet, which ServeSearchWindow and EndSearch test for.
    m_counts = Counts {owner};
    m_pending = std::make_shared<CPendingDlgThr>(3, 2, QStringLiteral("Loading records list"));
    // A stop pressed as the window came up reads nothing. (Serving the
    // window handles events: another search may have begun meanwhile.)
    const std::shared_ptr<CPendingDlgThr> pending = m_pending;
    if (pending->IsPressed(2) != 0 && pending == m_pending) {
        m_stream->Clear();
        EndSearch(true);
        return;
    }
    // Another search has taken over during the event handling. It owns m_pending and m_counts now,
    // so this one leaves without touching them.
    if (pending != m_pending)
        return;
    // The registration columns get the prefix "r." and must keep the order of GetColumns(),
    // because the read hook passes them on to DB2Row by position.
    const s_UnsortedStatement search = UnsortedSearchStatement(
        m_current, owner,
        CExtDatabase::PrefixColumns(facade->m_tabRegistration.GetColumns(), QStringLiteral("r."), QStringLiteral(",")));
    auto hooks = std::make_shared<zq::frames::ListedRowsHooks<s_UnsortedRow>>();
    // A row is identified by its registration ID, which is the rID as well, so both hooks share
    // one function.
    hooks->keyOf = [](const s_UnsortedRow& row) { return row.registration.ID; };
    hooks->rIDOf = hooks->keyOf;
    // Every row of the owner is counted; those that pass are listed.
    hooks->read = [this, facade](CRecordsetU& rs, s_UnsortedRow& row) {
        int column = 0;
        // Columns are read in sequence. This value is not used, but the call moves the index on to
        // the pass flag behind it; after that, DB2Row continues with the registration columns. A
        // change to the column order of the statement has to be followed here.
        zq::catalogue::ReadNumber(rs, column);
        const bool passes = zq::catalogue::ReadNumber(rs, column) != 0;
        ++m_counts.read;
        if (!passes)
            return false;
        // Counts every row that passes, including those beyond the limit of the list. With 500
        // rows of the owner of which 40 pass, read ends at 500 and found at 40.
        ++m_counts.found;
        s_Registration registration;
        facade->m_tabRegistration.DB2Row(registration, rs, column);
        zq::frames::TakeRegistration(row, registration);
        return true;
    };
    hooks->fill = [this](CExtGrid&, int gridRow, const s_UnsortedRow& row) { WriteRow(gridRow, row); };
    hooks->ended = [this] { EndSearch(false); };
    // The list ends at gridmax; the rest is read for the counts.
    const int gridMax = zq::dyn::GridMax(s);
    // A gridmax of 0 or less means no limit. With a limit of 1,000 and 1,500 passing rows, the
    // list stops at 1,000 while reading goes on, so found still reaches 1,500 and EndSearch can
    // report the truncation.
    zq::frames::ListedRowsLimit limit = zq::frames::ListedRowsLimit::None();
    if (gridMax > 0) {
        limit = zq::frames::ListedRowsLimit(gridMax, false, QString());
        limit.readPast = true;
    }
    const int shown =
        m_stream->Start(facade->m_database, {search.sql, search.params, QStringLiteral("CHierarchyStatView::Search")},
                        limit, std::move(hooks));
    if (shown < 0) {
        // Logged with the statement and shown; the list stays.
        m_pending->Destroy();
        m_pending.reset();
        return;
    }
    // A short result may be read completely inside Start. The stream is then no longer running and
    // there is nothing for the timer to serve.
    if (m_stream->Running())
        m_progress.start();
}

// Runs on each timer tick: it counts the total once, shows the progress and looks for a pressed
// stop. Every step that may handle events is followed by the same check that this search still
// owns the window and is still running.
void CHierarchyStatView::ServeSearchWindow()
{
    // Serving the window handles events: the search may end meanwhile.
    const std::shared_ptr<CPendingDlgThr> pending = m_pending;
    if (!pending || !m_stream->Running()) {
        m_progress.stop();
        return;
    }
    // The total is counted once the first page is shown.
    if (m_counts.total < 0)
        CountTotal();
    // Counting takes a statement of its own, so the state is checked again before the window is
    // written to.
    if (pending != m_pending || !m_stream->Running())
        return;
    pending->SetText(QStringLiteral("Inspecting record %1/%2\r\nFound: %3")
                         .arg(m_counts.read)
                         .arg(m_counts.total)
                         .arg(m_counts.found));
    // The order of the tests matters: the button is asked last, and only of a window that still
    // belongs to the running search.
    if (pending != m_pending || !m_stream->Running() || pending->IsPressed(2) == 0)
        return;
    m_stream->Stop();
    EndSearch(true);
}

void CHierarchyStatView::CountTotal()
{
    // Set to 0 before the query, so that a failed count is not below 0 any more. Otherwise the
    // timer would repeat the failing statement, and its log entry, every 250 ms.
    m_counts.total = 0;
    try {
        const s_UnsortedStatement count = UnsortedCountStatement(m_current);
        m_counts.total = static_cast<int>(State().facade->m_database.SQL(count.sql, true, count.params));
    } catch (const CDBException& e) {
        ModuleLog().LogSource(QStringLiteral("CHierarchyStatView::Search"), LogLevel::Error, u"%s", e.m_strError);
    }
}

// Closes a search that ran to its end or was stopped: it writes the statistics, reports a
// truncated list and removes the window. When stopped, the counts cover only the rows read so far.
void CHierarchyStatView::EndSearch(bool stopped)
{
    m_progress.stop();
    // m_pending is emptied before anything else can handle events. A search begun while the
    // closing message waits sets its own window, and this method goes on with the local one.
    const std::shared_ptr<CPendingDlgThr> pending = std::exchange(m_pending, nullptr);
    CDynDatabase* facade = State().facade;
    if (!facade)
        return;
    // A search that finished before the first timer tick has no total yet, so it is counted here.
    if (m_counts.total < 0)
        CountTotal();
    m_all->setText(QString::number(std::max(m_counts.total, 0)));
    // This label shows how many of the owner's records were read. After a stop at row 1,200 it
    // reads "1200 (abort)", marking the figure as incomplete.
    m_owner->setText(QString::number(m_counts.read) + (stopped ? QStringLiteral(" (abort)") : QString()));
    m_found->setText(QString::number(m_counts.found));
    m_scheduledFor->setText(m_counts.owner != 0 ? facade->m_tabAUser.GetDisplayValue(facade->m_database, m_counts.owner,
                                                                                     Language(), 0).GetText()
                                                : QStringLiteral("All"));
    const int gridMax = zq::dyn::GridMax(State().services);
    // The message is for a list that was really cut: exactly gridMax records found still fit, one
    // more does not. A stopped search gets no message, since it is already marked in the
    // statistics.
    if (pending && !stopped && gridMax > 0 && m_counts.found > gridMax)
        pending->Wait(QStringLiteral("More than %1 records found. Result was truncated").arg(gridMax), 1, -1);
    if (pending)
        pending->Destroy();
}

// ---- the grid ------------------------------------------------------------------------------

RecordRead CHierarchyStatView::ReadRow(std::int64_t rID, s_UnsortedRow& row)
{
    // Reads the record afresh and tells three cases apart: there, gone, or not readable. A record
    // marked as deleted counts as gone. The row is filled only when the record is there, so
    // callers must test the state before using it.
    CDynDatabase* facade = State().facade;
    s_Registration reg;
    RecordRead read = facade ? ReadRegistrationOf(*facade, rID, reg, true) : RecordRead {};
    if (read.state == RecordNow::There && reg.IsDeleted())
        read.state = RecordNow::Gone;
    if (read.state == RecordNow::There)
        zq::frames::TakeRegistration(row, reg);
    return read;
}

// Lists exactly these records, reading each one by its key instead of by a search statement.
// FillGrid uses it to show the current rows again.
void CHierarchyStatView::ListRecords(std::vector<std::int64_t> rIDs, bool keepMarks)
{
    CExtWaitCursor wait;
    // Sorting brings equal numbers together, as unique removes only neighbours. {7, 3, 7} becomes
    // {3, 7}, so each record is listed once and they are read in ascending order.
    std::sort(rIDs.begin(), rIDs.end());
    rIDs.erase(std::unique(rIDs.begin(), rIDs.end()), rIDs.end());
    auto hooks = std::make_shared<zq::frames::ListedRowsHooks<s_UnsortedRow>>();
    hooks->keyOf = [](const s_UnsortedRow& row) { return row.registration.ID; };
    hooks->rIDOf = hooks->keyOf;
    // A record that is gone or deleted is not listed.
    hooks->readKey = [this](std::int64_t rID, s_UnsortedRow& row) {
        return ReadRow(rID, row).state == RecordNow::There;
    };
    hooks->fill = [this](CExtGrid&, int gridRow, const s_UnsortedRow& row) { WriteRow(gridRow, row); };
    // The rows are read anew and would come without their check marks. The carry hook copies the
    // mark from the row listed before, and carries picks the rows that have one to hand over.
    if (keepMarks) {
        hooks->carry = [](const s_UnsortedRow& listed, s_UnsortedRow& row) { row.mark = listed.mark; };
        hooks->carries = [](const s_UnsortedRow& row) { return row.mark != 0; };
    }
    m_stream->Start(std::move(rIDs), zq::frames::ListedRowsLimit::None(), std::move(hooks));
}

// Refreshes the records already listed and does not repeat the search: new matches do not appear,
// and deleted records drop out because the readKey hook rejects them. The numbers are collected
// first, since starting the stream works on the same m_listed.
void CHierarchyStatView::FillGrid()
{
    std::vector<std::int64_t> rIDs;
    for (const s_UnsortedRow& row : m_listed.Rows())
        if (row.registration.ID != 0)
            rIDs.push_back(row.registration.ID);
    ListRecords(std::move(rIDs), true);
}

// Rereads one row and returns whether it is still in the grid. After false the row has been
// removed, or was not valid to begin with, and the index must not be used for this record any
// more.
bool CHierarchyStatView::FillRow(int gridRow)
{
    if (!m_grid->Data().IsValidRow(gridRow))
        return false;
    const std::int64_t rID = m_grid->Data().GetRow(gridRow).key;
    s_UnsortedRow* listed = m_listed.Find(rID);
    s_UnsortedRow fresh;
    const RecordNow read = ReadRow(rID, fresh).state;
    // A read that failed says nothing about the record, so the row keeps its old content instead
    // of disappearing.
    if (read == RecordNow::Unread)
        return true;
    if (read != RecordNow::There) {
        // The record leaves both the rows in memory and the grid. If it stayed in m_listed, the
        // next FillGrid would ask for it again.
        m_listed.Forget(rID);
        m_grid->RemoveRow(gridRow);
        return false;
    }
    if (listed) {
        // The check mark exists only in the list and not in the database, so it is moved to the
        // fresh row before that replaces the old one.
        fresh.mark = listed->mark;
        *listed = fresh;
    }
    WriteRow(gridRow, fresh);
    return true;
}

void CHierarchyStatView::WriteRow(int gridRow, const s_UnsortedRow& row)
{
    CDynDatabase* facade = State().facade;
    if (!facade || !m_grid->Data().IsValidRow(gridRow))
        return;
    const std::int64_t rID = row.registration.ID;
    zq::grid::s_GridRow& data = m_grid->Data().GetRow(gridRow);
    // Both fields hold the record number. FillRow and OnCellChanged find the row in m_listed again
    // by this key.
    data.key = rID;
    data.rID = rID;
    const zq::frames::s_RecordTexts texts = zq::frames::RecordTextsOf(row.registration);
    const int marked = row.mark;
    const int icon = row.typeIcon;
    m_grid->SetRowBackColor(gridRow, 0xFFFFFF);
    m_grid->SetCell(gridRow, ColCheck, &marked);
    m_grid->SetCell(gridRow, ColSecurity, texts.rights);
    m_grid->SetCell(gridRow, ColWritePermission, texts.state);
    m_grid->SetCell(gridRow, ColIcon, &icon);
    m_grid->SetCell(gridRow, ColLanguage, texts.language);
    // The name is looked up each time the row is written and not kept in the listed row, so
    // rewriting a row also brings its name up to date.
    m_grid->SetCell(gridRow, ColName, facade->rID2Text(rID, Language(), 0).GetText());
    m_grid->SetCell(gridRow, ColLastChanged, row.registration.DATA_CHANGE);
}

void CHierarchyStatView::HideSelection()
{
    std::vector<zq::grid::s_GridSelItem> items;
    int current = -1;
    GetSelection(items, current);
    // Hiding goes through m_listed together with the grid, so that the rows in memory and the rows
    // shown stay in step.
    m_listed.Hide(*m_grid, items);
}

// Handles the two editable columns. A changed check box is stored as the row's mark, which is what
// lets it survive a refresh. An action on the name opens the record and changes nothing in the
// cell.
zq::win::LRESULT CHierarchyStatView::OnCellChanged(zq::grid::s_GridCellChange& change)
{
    if (!m_grid->Data().IsValidRow(change.row))
        return 0;
    const zq::grid::s_GridRow& row = m_grid->Data().GetRow(change.row);
    switch (change.column) {
    case ColCheck:
        if (s_UnsortedRow* listed = m_listed.Find(row.key))
            listed->mark = change.newValue.Int();
        return 1;
    case ColName:
        if (s_DynServices* s = State().services; s && s->OpenRecord)
            s->OpenRecord(row.key);
        return 0;
    default:
        return 0;
    }
}

void CHierarchyStatView::OnRecordChanged(const s_RecordChange& change)
{
    // Changes found later in the journal tables are not looked at.
    if (!change.local)
        return;
    const std::int64_t rID = change.registration.ID;
    // Only records already in the list are followed up; a changed record that would now match the
    // filter is not added.
    const int row = m_grid->Data().FindRowByRegID(rID);
    if (row < 0)
        return;
    // The parent test is the only part of the filter repeated here. A record that no longer passes
    // it leaves the list; one that passes is reread and rewritten, which also removes it if it has
    // been deleted.
    if (CheckParents(rID, m_current)) {
        FillRow(row);
    } else {
        m_listed.Remove(*m_grid, rID);
    }
}

bool CHierarchyStatView::BeginDrag(WPARAM grid, LPARAM column)
{
    // Only a drag that starts in column 0 takes the selection along; for any other column the
    // second part is not evaluated.
    return column == 0 && DragGridSelection(*m_grid, grid, ColCheck, State().services);
}

// ---- commands and messages ----------------------------------------------------------------

void CHierarchyStatView::GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current)
{
    zq::grid::GetGridSelection(*m_grid, items, current, 0, ColCheck);
}

int CHierarchyStatView::Find(int mode, const QString& text)
{
    return zq::grid::FindInGrid(*m_grid, mode, text);
}

bool CHierarchyStatView::onCommandState(UINT id, zq::win::CmdState& state)
{
    // These three commands are enabled whatever the list holds, even when it is empty. Each of
    // them has its case in onCommand; every other command is left to the base class.
    if (id == zq::frames::CmdRefresh || id == zq::frames::CmdHideSelection || id == zq::frames::CmdSaveLayout) {
        state.enabled = true;
        return true;
    }
    return CItemFormView::onCommandState(id, state);
}

bool CHierarchyStatView::onCommand(UINT id)
{
    switch (id) {
    case zq::frames::CmdSaveLayout:
        SaveInterface();
        return false;  // the frame saves its own layout too
    case zq::frames::CmdRefresh:
        FillGrid();
        return true;
    case zq::frames::CmdHideSelection:
        HideSelection();
        return true;
    default:
        break;
    }
    return CItemFormView::onCommand(id);
}

LRESULT CHierarchyStatView::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case zq::win::WM_GRID_BEGINDRAG:
        // wParam carries the grid and lParam the column the drag starts in. The result tells the
        // grid whether a drag took place.
        return BeginDrag(wParam, lParam) ? 1 : 0;
    case zq::win::WM_GRID_ROWCHANGE:
        return 0;  // any row may become current
    default:
        return CItemFormView::windowProc(msg, wParam, lParam);
    }
}

bool CHierarchyStatView::eventFilter(QObject* watched, QEvent* event)
{
    // Both the main Enter key and the one on the keypad refresh the listed records; a search
    // starts only from the button or a double click. Returning true consumes the key, so the list
    // does not handle it as well. The cast is valid because the event type has been tested first.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FillGrid();
            return true;
        }
    }
    return CItemFormView::eventFilter(watched, event);
}

bool CHierarchyStatView::OnContextMenu(const QPoint& globalPos)
{
    ShowGridFunctionMenu(State().services, *m_grid, this, globalPos, 0, 0, zq::frames::FunctionMenuAt::Nowhere);
    return true;
}

} // namespace zq::codelists
