// The reminders view: owners, the three ways of searching, the list.
#include "modules/notes/CTabRemindView.h"

#include "modules/notes/NotesModule.h"
#include "modules/notes/NotesTables.h"
#include "modules/notes/ReminderBounds.h"
#include "modules/notes/ReminderQueries.h"

#include "core/AppMessageBox.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/CExtDateTimeCtrl.h"
#include "ui/CExtList.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/RecordChange.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridSelection.h"
#include "protocol/OptionDefaults.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace zq::notes;
using zq::win::LPARAM;
using zq::win::LRESULT;
using zq::win::UINT;
using zq::win::WPARAM;

namespace {

// Lists the reminders found by one of three searches and keeps the listed rows current. Each
// search turns the owner list and its own inputs into a query, and List hands that to m_stream,
// which works on m_listed and the grid together. Picking a mode empties the result until the next
// refresh. Change notices and cell changes look their note up in m_listed by rID, so a note that
// is not listed there is left alone.
enum : int {
    IdOwnersButton = 11015,
    IdOwners = 11010,
    IdTextMode = 11004,
    IdText = 11016,
    IdOverdueMode = 11005,
    IdOverdueDay = 11011,
    IdIntervalMode = 11006,
    IdFromLabel = 11017,
    IdFrom = 11008,
    IdToLabel = 11018,
    IdTo = 11009,
    IdRefresh = 11019,
};

// A search day: typed or picked like every date, today at the start.
CExtDateTimeCtrl* DatePicker(QWidget* parent, int id, const QString& name)
{
    auto* picker = zq::win::withCtrlId(new CExtDateTimeCtrl(parent), id);
    picker->SetFieldName(name);
    picker->SetTime(TimestampNow());
    return picker;
}

} // namespace

// m_stream is built on m_listed and the grid, so the base must already have made m_grid, and
// m_listed must stay declared before m_stream: members are built in declaration order and
// destroyed in reverse.
CTabRemindView::CTabRemindView(QWidget* parent)
    : CNoteListView(RemindersView, parent)
    , m_stream(std::make_unique<zq::frames::CListedRowsStream<s_NoteRow>>(m_listed, *m_grid))
{
    BuildControls();
}

CTabRemindView::~CTabRemindView() = default;

void CTabRemindView::BuildControls()
{
    // "O&wners" has no action: the list holds the user.
    auto* ownersButton = zq::win::withCtrlId(new QPushButton(QStringLiteral("O&wners"), this), IdOwnersButton);
    m_owners = zq::win::withCtrlId(new CExtList(this), IdOwners);
    m_owners->setMaximumHeight(80);
    m_textMode = zq::win::withCtrlId(new QRadioButton(QStringLiteral("All with text containing"), this), IdTextMode);
    m_text = zq::win::withCtrlId(new QLineEdit(this), IdText);
    m_overdueMode = zq::win::withCtrlId(new QRadioButton(QStringLiteral("Overdue on"), this), IdOverdueMode);
    m_overdueDay = DatePicker(this, IdOverdueDay, QStringLiteral("Overdue on"));
    m_intervalMode = zq::win::withCtrlId(new QRadioButton(QStringLiteral("Interval"), this), IdIntervalMode);
    m_fromLabel = zq::win::withCtrlId(new QLabel(QStringLiteral("from"), this), IdFromLabel);
    m_from = DatePicker(this, IdFrom, QStringLiteral("Interval from"));
    m_toLabel = zq::win::withCtrlId(new QLabel(QStringLiteral("to"), this), IdToLabel);
    m_to = DatePicker(this, IdTo, QStringLiteral("Interval to"));
    auto* refresh = zq::win::withCtrlId(new QPushButton(QStringLiteral("&Refresh"), this), IdRefresh);
    refresh->setDefault(true);

    auto* modes = new QGridLayout;
    modes->addWidget(m_textMode, 0, 0);
    // The text box spans columns 1 to 4, as wide as the two labels and two date pickers of the
    // interval row.
    modes->addWidget(m_text, 0, 1, 1, 4);
    modes->addWidget(m_overdueMode, 1, 0);
    modes->addWidget(m_overdueDay, 1, 1);
    modes->addWidget(m_intervalMode, 2, 0);
    modes->addWidget(m_fromLabel, 2, 1);
    modes->addWidget(m_from, 2, 2);
    modes->addWidget(m_toLabel, 2, 3);
    modes->addWidget(m_to, 2, 4);
    modes->addWidget(refresh, 3, 4);
    auto* owners = new QVBoxLayout;
    owners->addWidget(ownersButton);
    owners->addWidget(m_owners);
    auto* top = new QHBoxLayout;
    top->addLayout(owners);
    top->addLayout(modes, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);

    // A click on the mode that is already checked arrives here too, so it also empties the list.
    for (QRadioButton* mode : {m_textMode, m_overdueMode, m_intervalMode})
        connect(mode, &QRadioButton::clicked, this, [this] { ModeChanged(); });
    connect(refresh, &QPushButton::clicked, this, [this] { OnRefresh(); });
    connect(m_text, &QLineEdit::returnPressed, this, [this] { OnRefresh(); });
}

void CTabRemindView::OnInitialUpdate()
{
    InitNoteGrid(*m_grid);
    m_textMode->setChecked(true);
    // Needed here because setChecked does not emit clicked, so ModeChanged does not run for the
    // starting mode.
    UpdateControls();
    if (CDynDatabase* facade = State().facade) {
        const std::int64_t user = facade->GetCurrentUserID();
        const std::int64_t language = State().services->GetActualLanguage();
        // The display name is only shown; the item's key is the user's rID, which Owners later
        // turns into the RID text for the queries.
        m_owners->AddItem(facade->m_tabAUser.GetDisplayValue(facade->m_database, user, language, 0).GetText(),
                          facade->ID2rID(facade->m_tabAUser.GetTableName(), user));
    }
    LoadGridLayout();
    // The first search (every reminder of the user) runs once the view is shown.
    zq::win::postMsg(this, zq::win::WM_COMMAND_ID, zq::frames::CmdRefresh, 0);
    State().services->RegisterChangeWindow(this);
}

void CTabRemindView::UpdateControls()
{
    const bool text = m_textMode->isChecked();
    const bool overdue = m_overdueMode->isChecked();
    const bool interval = m_intervalMode->isChecked();
    m_text->setEnabled(text);
    m_overdueDay->setEnabled(overdue);
    // The cast gives the braced list a single element type; a mix of QWidget and CExtDateTimeCtrl
    // pointers would not compile.
    for (QWidget* w : {m_fromLabel, static_cast<QWidget*>(m_from), m_toLabel, static_cast<QWidget*>(m_to)})
        w->setEnabled(interval);
}

void CTabRemindView::ModeChanged()
{
    // The rows answer the search of the mode just left, so they go at once; nothing is searched
    // until the next refresh.
    m_stream->Clear();
    UpdateControls();
}

// ---- searching -------------------------------------------------------------------------

CExtStringArray CTabRemindView::Owners() const
{
    // Stays empty without a facade or without items, and a query for no owners has empty SQL,
    // which List handles.
    CExtStringArray rids;
    CDynDatabase* facade = State().facade;
    for (int i = 0; facade && i < m_owners->count(); ++i)
        rids.push_back(facade->rID2RID(m_owners->GetItemKey(i), true));
    return rids;
}

// All three searches end here. Answers 1 when the query ran, even if it found nothing, and also
// when there are no owners; 0 when the database objects are absent or the query failed.
int CTabRemindView::List(const s_ReminderQuery& query, const QString& source)
{
    CDynDatabase* facade = State().facade;
    CDAOTabNote* notes = State().notes;
    if (!facade || !notes)
        return 0;
    int shown = 0;
    // Without owners nothing is found and nothing is asked.
    if (!query.sql.isEmpty()) {
        auto hooks = NoteRowsHooks([](CExtGrid& grid, int gridRow, const s_NoteRow& row) {
            FillNoteCells(grid, gridRow, row, ReminderIcon(row), false);
        });
        s_DynServices* s = State().services;
        const int limit = zq::dyn::GridMax(s);
        // A search lists its notes afresh, unmarked.
        shown = m_stream->Start(facade->m_database, {query.sql, query.params, source},
                                {limit, false, QStringLiteral("More than %1 records found. Result was truncated")},
                                std::move(hooks));
        // A negative count is a failed query. Leaving here skips the message below, which would
        // wrongly say that no records exist.
        if (shown < 0)
            return 0;
    } else {
        // The empty result replaces the old rows, and shown is still 0, so the user gets the same
        // message as after a search without hits.
        m_stream->Clear();
    }
    if (shown == 0)
        AppMessageBox(QStringLiteral("No records found"));
    // A current row is kept; only when there is none does the first row become current.
    if (m_grid->GetCurRow() < 0 && m_grid->Data().RowCount() > 0)
        m_grid->SetCurRow(0);
    return 1;
}

QString CTabRemindView::Columns()
{
    CDynDatabase* facade = State().facade;
    // The prefixes must match the table aliases in the reminder queries; they keep columns found
    // in both tables apart, such as ID as t.ID and r.ID. Both pointers are used unchecked, so
    // callers test them first.
    return CExtDatabase::PrefixColumns(State().notes->GetColumns(), QStringLiteral("t."), QStringLiteral(",")) + u','
        + CExtDatabase::PrefixColumns(facade->m_tabRegistration.GetColumns(), QStringLiteral("r."), QStringLiteral(","));
}

int CTabRemindView::SearchText()
{
    if (!State().facade || !State().notes)
        return 0;
    return List(TextQuery(Owners(), m_text->text(), Columns()), QStringLiteral("GetReminders"));
}

int CTabRemindView::SearchOverdue()
{
    if (!m_overdueDay->CheckDate(true))
        return 0;
    if (!State().facade || !State().notes)
        return 0;
    // The day becomes a pair of bounds, so this search and the interval search share OverdueQuery
    // and differ only in the window they pass.
    const s_ReminderWindow window = OverdueWindow(m_overdueDay->GetTime().date());
    return List(OverdueQuery(Owners(), window.from, window.to, Columns()), QStringLiteral("GetOverdue"));
}

int CTabRemindView::SearchInterval()
{
    // The second date is checked only if the first one passes; either failure leaves the found
    // notes as they are.
    if (!m_from->CheckDate(true) || !m_to->CheckDate(true))
        return 0;
    // An empty result means the two days form no valid interval; the user is told and no query
    // runs.
    const auto window = IntervalWindow(m_from->GetTime().date(), m_to->GetTime().date());
    if (!window) {
        AppMessageBox(QStringLiteral("Wrong <from,to> interval"));
        return 0;
    }
    if (!State().facade || !State().notes)
        return 0;
    return List(OverdueQuery(Owners(), window->from, window->to, Columns()), QStringLiteral("GetOverdue"));
}

void CTabRemindView::OnRefresh()
{
    UpdateControls();
    // The wait cursor object lives until the function returns, so it covers the whole search.
    CExtWaitCursor wait;
    if (m_overdueMode->isChecked())
        SearchOverdue();
    else if (m_textMode->isChecked())
        SearchText();
    else if (m_intervalMode->isChecked())
        SearchInterval();
}

// ---- rows ------------------------------------------------------------------------------

void CTabRemindView::UpdateRow(std::int64_t rID)
{
    s_NoteRow* listed = m_listed.Find(rID);
    if (!listed)
        return;
    s_NoteRow fresh;
    // The list is searched by rID, but the note is read by its own ID. When the read gives no
    // note, the row leaves both the list and the grid.
    if (!ReadNoteRow(listed->note.ID, fresh)) {
        m_listed.Remove(*m_grid, rID);
        return;
    }
    // The assignment below replaces the whole row, so without this copy a change to the note would
    // lose the user's mark.
    fresh.marked = listed->marked;
    *listed = fresh;
    // The listed row is already up to date here, even if the grid has no row for the note.
    const int gridRow = m_grid->Data().FindRowByRegID(rID);
    if (gridRow >= 0)
        FillNoteCells(*m_grid, gridRow, fresh, ReminderIcon(fresh), false);
}

zq::win::LRESULT CTabRemindView::OnCellChanged(zq::grid::s_GridCellChange& change)
{
    if (!m_grid->Data().IsValidRow(change.row))
        return 0;
    const zq::grid::s_GridRow& row = m_grid->Data().GetRow(change.row);
    // A negative column stands for no single cell, so the whole note is read again.
    if (change.column < 0) {
        UpdateRow(row.rID);
        return 1;
    }
    switch (change.column) {
    case ColCheck:
        // The mark is stored in the listed row, from where UpdateRow carries it over to a fresh
        // reading.
        if (s_NoteRow* listed = m_listed.Find(row.rID))
            listed->marked = change.newValue.Int();
        return 1;
    case ColText:
        State().services->OpenRecord(row.rID);
        return 0;
    default:
        return 0;
    }
}

void CTabRemindView::OnRecordChanged(const s_RecordChange& change)
{
    // A notice whose registration has no OID passes as well; if its ID is not a listed note,
    // UpdateRow does nothing.
    if (change.objectType.OID == daoNOTE || change.registration.OID == daoNOTE || change.registration.OID == 0)
        UpdateRow(change.registration.ID);
}

// ---- selection, find, commands ---------------------------------------------------------

int CTabRemindView::Find(int mode, const QString& text)
{
    return zq::grid::FindInGrid(*m_grid, mode, text);
}
