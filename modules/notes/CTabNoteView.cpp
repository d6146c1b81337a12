// The note manager: controls, search, rows and their upkeep, commands.
#include "modules/notes/CTabNoteView.h"

#include "modules/notes/NotesModule.h"
#include "modules/notes/NotesTables.h"

#include "moduletables/CDAOTabNote.h"

#include "core/AppMessageBox.h"
#include "core/db/LikeAsTyped.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/CExtCombo.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameData.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/HideListedSelection.h"
#include "ui/frames/PutListedRow.h"
#include "ui/frames/RefreshListedRows.h"
#include "ui/frames/RecordChange.h"
#include "ui/frames/RecordOfTable.h"
#include "ui/frames/RowMark.h"
#include "ui/frames/SelectionDrag.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"
#include "ui/grid/GridSelection.h"
#include "ui/frames/NewRecords.h"
#include "protocol/OptionDefaults.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace zq::notes;
using zq::win::LPARAM;
using zq::win::LRESULT;
using zq::win::UINT;
using zq::win::WPARAM;

namespace {

// A searchable list of notes that keeps its rows current one record at a time. OnInitialUpdate
// fills the two combos; the Find button or Enter then runs SearchFilterName, which streams the
// matches into m_listed and the grid. From then on UpdateRow does the upkeep for refreshes, change
// notices, Find, new notes and show-record messages: it reads the record again and puts its row in
// place, or drops the row when the note is gone. Marks set by the user live only in the listed
// rows and are carried over whenever a row is replaced.
enum : int {
    IdFind = 11016,
    IdText = 10706,
    IdField = 11017,
    IdOfType = 11048,
    IdType = 11047,
};

CDynDatabase* Facade() { return State().facade; }

s_DynServices* Services() { return State().services; }

} // namespace

// The base constructor has created m_grid before the initialisers here run, so the stream can be
// given the grid at once.
CTabNoteView::CTabNoteView(QWidget* parent)
    : CNoteListView(NoteManagerView, parent)
    , m_stream(std::make_unique<zq::frames::CListedRowsStream<s_NoteRow>>(m_listed, *m_grid))
{
    BuildControls();
}

CTabNoteView::~CTabNoteView() = default;

void CTabNoteView::BuildControls()
{
    auto* find = new QPushButton(QStringLiteral("&Find"), this);
    zq::win::setCtrlId(find, IdFind);
    m_text = new QLineEdit(this);
    zq::win::setCtrlId(m_text, IdText);
    m_field = new CExtCombo(this);
    zq::win::setCtrlId(m_field, IdField);
    m_ofType = new QCheckBox(QStringLiteral("of type"), this);
    zq::win::setCtrlId(m_ofType, IdOfType);
    m_type = new CExtCombo(this);
    zq::win::setCtrlId(m_type, IdType);
    // The combo starts disabled to match the unticked box; toggled fires only on a change and
    // would not set this first state.
    m_type->setEnabled(false);

    auto* top = new QHBoxLayout;
    top->addWidget(find);
    top->addWidget(m_text, 1);
    top->addWidget(new QLabel(QStringLiteral("in"), this));
    top->addWidget(m_field);
    top->addWidget(m_ofType);
    top->addWidget(m_type);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);

    connect(find, &QPushButton::clicked, this, [this] { SearchFilterName(); });
    connect(m_text, &QLineEdit::returnPressed, this, [this] { SearchFilterName(); });
    connect(m_ofType, &QCheckBox::toggled, m_type, &QWidget::setEnabled);
}

void CTabNoteView::OnInitialUpdate()
{
    InitNoteGrid(*m_grid);
    CDynDatabase* facade = Facade();
    s_DynServices* s = Services();
    if (facade && State().notes) {
        // The column table ends at the entry with id 0. The id becomes the combo's key, and
        // SearchFilterName uses it to find the column name again.
        for (const s_SearchColumn* c = State().notes->GetSearchColumns(); c && c->id != 0; ++c)
            m_field->AddItem(QString::fromUtf16(c->label), c->id);
        std::vector<s_ObjectType> kinds;
        facade->m_tabObjectType.WalkRows(facade->m_database, [&](std::int64_t, const s_ObjectType& t) {
            if (t.OID == daoNOTE)
                kinds.push_back(t);
            return true;
        });
        // The kinds are sorted by their OTYPE number, so their order in the combo does not depend
        // on the order of the walk.
        std::sort(kinds.begin(), kinds.end(), [](const s_ObjectType& a, const s_ObjectType& b) { return a.OTYPE < b.OTYPE; });
        for (const s_ObjectType& t : kinds)
            m_type->AddItem(t.NAME, t.OTYPE);
    }
    // An empty combo gets index -1, no selection; otherwise the first entry is chosen.
    m_field->setCurrentIndex(m_field->count() > 0 ? 0 : -1);
    m_type->setCurrentIndex(m_type->count() > 0 ? 0 : -1);
    m_rowLimit = zq::dyn::GridMax(s);
    LoadGridLayout();
    OnRefresh();
    // Registration for change notices comes last, when the grid, its layout and the row limit are
    // ready for OnRecordChanged.
    if (s)
        s->RegisterChangeWindow(this);
}

// ---- search ----------------------------------------------------------------------

void CTabNoteView::SearchFilterName()
{
    CDynDatabase* facade = Facade();
    CDAOTabNote* notes = State().notes;
    if (!facade || !notes)
        return;
    CExtWaitCursor wait;
    QString column;
    // Only a key found in the note table's own column list yields a name. Without a match the
    // column stays empty and the search ends without a message.
    for (const s_SearchColumn* c = notes->GetSearchColumns(); c && c->id != 0; ++c)
        if (c->id == m_field->GetSelKey())
            column = QString::fromUtf16(c->column);
    if (column.isEmpty())
        return;
    CExtDatabase& db = facade->m_database;
    // The frame data of the connection keeps the column's kind.
    zq::frames::IFrameData* data = zq::frames::FrameData();
    // The kind of column decides how the pattern is built. The frame data answers if there is any;
    // otherwise the database is asked.
    const bool stored = data ? data->StoredTextColumn(notes->GetTableName(), column)
                             : zq::frames::IsStoredTextColumn(&db, notes->GetTableName(), column);
    const auto pattern = zq::db::LikeContainsAsTyped(m_text->text(), stored ? zq::db::LikeColumn::Stored : zq::db::LikeColumn::Plain);

    // A character a plain column cannot hold matches no row: nothing is asked.
    int shown = 0;
    if (pattern) {
        QString quoted = column;
        // A column name cannot be a bound parameter, so it goes into the statement as a quoted
        // identifier with inner quotes doubled: a"b becomes "a""b".
        quoted.replace(u'"', QStringLiteral("\"\""));
        // The join returns the note's columns first and the registration's after them, and leaves
        // out notes without a registration row. All pieces go into one arg call, which replaces
        // the markers in a single pass, so a percent sign in an inserted piece is not taken for a
        // marker.
        QString sql = QStringLiteral("SELECT %1, %2 FROM %3 n, REGISTRATION r WHERE n.REG_ID = r.ID AND n.\"%4\" LIKE ?%5")
                          .arg(CExtDatabase::PrefixColumns(notes->GetColumns(), QStringLiteral("n."), QStringLiteral(",")),
                               CExtDatabase::PrefixColumns(facade->m_tabRegistration.GetColumns(), QStringLiteral("r."),
                                                           QStringLiteral(",")),
                               notes->GetTableName(), quoted, QLatin1String(zq::db::LikeEscape));
        // The parameters must follow the order of the question marks: the pattern first, then the
        // type if the box is ticked.
        zq::db::QueryParams params {*pattern};
        if (m_ofType->isChecked()) {
            sql += QStringLiteral(" AND r.OTYPE = ?");
            params.push_back(zq::db::QueryParam::Int64(m_type->GetSelKey()));
        }
        auto hooks = NoteRowsHooks([this](CExtGrid&, int gridRow, const s_NoteRow& row) { FillRow(gridRow, row); });
        // The query does not return the user's mark. carry copies it from the listed row to the
        // one replacing it, and carries tells whether a row has a mark at all.
        hooks->carry = [](const s_NoteRow& listed, s_NoteRow& row) { row.marked = listed.marked; };
        hooks->carries = [](const s_NoteRow& row) { return row.marked != 0; };
        shown = m_stream->Start(db, {sql, std::move(params), QStringLiteral("CTabNoteView::SearchFilterName")},
                                m_rowLimit, std::move(hooks), true);
        // A negative result leaves without the message below, so it is not passed off as a search
        // that found nothing.
        if (shown < 0)
            return;
    }
    // Zero is reached in two ways: the query listed no row, or there was no pattern and no query
    // was run.
    if (shown == 0) {
        AppMessageBox(QStringLiteral("No records found"));
        return;
    }
    m_grid->setFocus();
}

// ---- rows --------------------------------------------------------------------------

void CTabNoteView::FillRow(int gridRow, const s_NoteRow& row)
{
    FillNoteCells(*m_grid, gridRow, row, row.typeIcon, true);
}

s_NoteRow* CTabNoteView::Listed(std::int64_t rID)
{
    return m_listed.Find(rID);
}

void CTabNoteView::RemoveListed(std::int64_t rID)
{
    m_listed.Remove(*m_grid, rID);
}

// Reads one record again and brings its row up to date. With add the note is listed even if it was
// not before, and with select its row is selected; refreshes and change notices pass false for
// both. The returned read state lets the caller see that a record could not be read.
RecordRead CTabNoteView::UpdateRow(std::int64_t rID, bool add, bool select)
{
    CDynDatabase* facade = Facade();
    if (!facade || rID <= 0)
        return {};
    s_Registration reg;
    const RecordRead read = ReadRegistrationOf(*facade, rID, reg, true);
    // Unread means that the read failed, not that the record is gone, so the row stays as it is.
    if (read.state == RecordNow::Unread)
        return read;
    // The note ID is looked up only for a registration that is there and belongs to the note
    // table. A deleted record, or one of another table, gives 0 and loses its row below.
    const std::int64_t noteID =
        read.state == RecordNow::There && reg.ID != 0 && reg.OID == daoNOTE ? facade->RElem2ID(reg, true) : 0;
    s_NoteRow fresh;
    if (noteID <= 0 || !ReadNoteRow(noteID, fresh)) {
        RemoveListed(rID);
        return {};
    }
    // The fresh row comes from the database without the user's mark, so the mark is copied from
    // the listed row before the cells are filled.
    zq::frames::PutListedRow(
        m_listed, *m_grid, rID, std::move(fresh), add, select,
        [](const s_NoteRow& listed, s_NoteRow& row) { row.marked = listed.marked; },
        [this](int gridRow, const s_NoteRow& row) { FillRow(gridRow, row); });
    return read;
}

void CTabNoteView::OnRefresh()
{
    // The search is not run again: the listed records are read one by one, so notes that have come
    // to match since then do not appear.
    zq::frames::RefreshListedRows(m_listed, *m_grid, [this](std::int64_t rID) { return UpdateRow(rID, false, false); });
}

void CTabNoteView::HideSelection()
{
    // Nothing is deleted: the next search may list them again.
    zq::frames::HideListedSelection(*this, m_listed, *m_grid);
}

void CTabNoteView::OnRecordChanged(const s_RecordChange& change)
{
    // A listed note whose registration is gone is named by no table any more.
    const std::int64_t rID = change.registration.ID;
    if (change.objectType.OID == daoNOTE || change.registration.OID == daoNOTE || Listed(rID))
        UpdateRow(rID, false, false);
}

// ---- selection, find, commands ---------------------------------------------------------

int CTabNoteView::Find(int mode, const QString& text)
{
    if (zq::grid::FindInGrid(*m_grid, mode, text))
        return 1;
    CDynDatabase* facade = Facade();
    // Only mode 1 goes beyond the grid and looks the text up among all notes; in other modes a
    // miss in the grid is final.
    if (mode != 1 || !facade)
        return 0;
    const std::int64_t rID = zq::frames::RecordOfTable(*facade, text, daoNOTE);
    if (rID <= 0)
        return 0;
    UpdateRow(rID, true, true);
    // UpdateRow may have failed to read the note or found it gone, so the list itself decides
    // whether the find succeeded.
    return Listed(rID) ? 1 : 0;
}

bool CTabNoteView::onCommandState(UINT id, zq::win::CmdState& state)
{
    // The new-note commands are answered without a change of state.
    if (KindOfNewNoteCommand(static_cast<int>(id)) != 0)
        return true;
    if (id == zq::frames::CmdNew || id == zq::frames::CmdHideSelection) {
        state.enabled = true;
        return true;
    }
    return CNoteListView::onCommandState(id, state);
}

bool CTabNoteView::onCommand(UINT id)
{
    // The kind is 0 for any other command, so one call both recognises the command and tells which
    // note to create.
    if (const int kind = KindOfNewNoteCommand(static_cast<int>(id))) {
        NewNote(kind);
        return true;
    }
    switch (id) {
    case zq::frames::CmdNew:
        ShowContextMenu(QPoint(-1, -1));
        return true;
    case zq::frames::CmdHideSelection:
        HideSelection();
        return true;
    default:
        return CNoteListView::onCommand(id);
    }
}

void CTabNoteView::NewNote(int kind)
{
    CObjectRelation2Array links;
    if (kind != KindNote) {
        // The note starts linked to its creator's account.
        CDynDatabase* facade = Facade();
        const s_AUser user = facade->m_tabAUser.Get(facade->m_database, facade->GetCurrentUserID());
        // An account that is empty or cannot be resolved gives no link, and the note is created
        // without one.
        const std::int64_t account = user.ACCOUNT_RID.isEmpty() ? 0 : facade->RID2rID(user.ACCOUNT_RID, true);
        if (account > 0) {
            s_ObjectRelation2 link;
            link.LINK_REG_ID = account;
            link.REL_INDEX = LinkPlain;
            links.push_back(link);
        }
    }
    s_Note note;
    // NoteAdd fills in the note, and its REG_ID drives every step below. On false nothing is
    // announced, listed or opened.
    if (!NoteAdd(&note, kind, &links, this))
        return;
    // The cache is brought up to date first, because the notice and the row both look up the new
    // registration. The record window opens last, when the note is already listed and marked as
    // new.
    UpdateCacheNow(*Facade());
    s_DynServices* s = Services();
    s->NotifyRecordChanged(note.REG_ID, nullptr);
    UpdateRow(note.REG_ID, true, true);
    zq::frames::MarkNewRecord(note.REG_ID);
    s->OpenRecord(note.REG_ID);
}

// ---- messages --------------------------------------------------------------------------

zq::win::LRESULT CTabNoteView::OnCellChanged(zq::grid::s_GridCellChange& change)
{
    // The row index comes with the message, so it is checked before GetRow uses it.
    if (!m_grid->Data().IsValidRow(change.row))
        return 0;
    const std::int64_t rID = m_grid->Data().GetRow(change.row).rID;
    switch (change.column) {
    case ColCheck:
        return TakeRowMark(*m_grid, change, Listed(rID), &s_NoteRow::marked,
                           [this](int row, const s_NoteRow& item) { FillRow(row, item); });
    case ColText:
    case ColSubject:
        // Notes are edited in their record window, never in the list.
        Services()->OpenRecord(rID);
        return 0;
    default:
        return 0;
    }
}

LRESULT CTabNoteView::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case zq::win::WM_GRID_BEGINDRAG:
        // The answer is 1 if a drag was made from the selection and 0 if not.
        return DragViewSelection(*this, *m_grid, wParam, 0, daoNOTE, 0, 0, 0) ? 1 : 0;
    case zq::win::WM_VIEW_SHOWRECORD: {
        const std::int64_t rID = zq::win::showRecordRID(wParam, lParam);
        // The record is listed and selected even if the last search did not find it. The answer is
        // 1 whether or not the note could be read.
        UpdateRow(rID, true, true);
        return 1;
    }
    default:
        return CNoteListView::windowProc(msg, wParam, lParam);
    }
}
