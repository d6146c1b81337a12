// The related-notes pane: its grid, the query of the notes that concern the
// parent record, row upkeep from change notices, commands and drops.
#include "modules/notes/CNoteChild2View.h"

#include "modules/notes/CTabNoteView.h"
#include "modules/notes/NoteGrid.h"
#include "modules/notes/NoteUnlink.h"
#include "modules/notes/NoteViewSupport.h"
#include "modules/notes/NotesModule.h"
#include "modules/notes/NotesTables.h"

#include "core/AppMessageBox.h"
#include "core/db/CDBException.h"
#include "core/db/QueryParam.h"
#include "facade/CDynDatabase.h"
#include "facade/RecordChangeNow.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/MayChangeRecordNow.h"
#include "ui/frames/RecordChange.h"
#include "ui/frames/RecordTexts.h"
#include "ui/frames/RowMark.h"
#include "ui/frames/SelectionDrag.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"
#include "ui/grid/GridColumn.h"
#include "ui/grid/GridCommands.h"
#include "ui/grid/RecordDropTarget.h"
#include "ui/frames/NewRecords.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>

#include <array>

using namespace zq::notes;
using zq::win::LPARAM;
using zq::win::LRESULT;
using zq::win::UINT;
using zq::win::WPARAM;

namespace {

constexpr UINT CmdAddExisting = 33062;
constexpr int NewNotePopup = 33086;

// The values double as indexes into the column array of InitRelatedNoteGrid and as the column
// argument of SetCell in FillRow, so a new column must go to the same place in both lists.
// RelColumnCount has to stay last, because it sizes that array.
enum RelatedNoteColumn : int {
    RelCheck = 0,
    RelSecurity,
    RelWritePermission,
    RelSubject,
    RelLastChanged,
    RelDate,
    RelType,
    RelOwner,
    RelIcon,
    RelRemindDate,
    RelRemindText,
    RelSymbol,
    RelLanguage,
    RelColumnCount,
};

// Row colours (0xBBGGRR): RGB(160,160,255) checked, RGB(255,128,128) deleted.
constexpr zq::win::COLORREF RelatedChecked = 0xFFA0A0;
constexpr zq::win::COLORREF RelatedDeleted = 0x8080FF;
constexpr zq::win::COLORREF RelatedPlain = 0xFFFFFF;
// Serves twice: as the picture of the column's own definition and as the cell value FillRow writes
// for a matching row.
constexpr int RelationSymbolPicture = 33;

void InitRelatedNoteGrid(CExtGrid& grid)
{
    using namespace zq::grid;
    // The array has one element more than there are columns: 13 definitions and an empty
    // s_GridColumn that closes the list. InitNoteGridColumns gets a bare pointer and no length, so
    // the closing element must stay.
    std::array<s_GridColumn, RelColumnCount + 1> columns = {
        MakeGridColumn(u"Check", 18, GD_CHECK, 400, true, NoteCheckFormat()),
        MakeGridColumn(u"Security", -1, GD_EDITTEXT, 400, false, EditTextWhole),
        MakeGridColumn(u"Write permission", 19, GD_EDITTEXT, 400, false),
        MakeGridColumn(u"Subject", -1, GD_ACTION, 5000, true, EditByDblClick),
        MakeGridColumn(u"Last changed", -1, GD_DATE, 1500, false, 4),
        MakeGridColumn(u"Date", -1, GD_DATE, 1500, false, 4),
        MakeGridColumn(u"Type", -1, GD_EDITTEXT, 2000, false),
        MakeGridColumn(u"Owner", -1, GD_EDITTEXT, 2000, false),
        MakeGridColumn(u"Icon", 44, GD_PICTURE, 400, false, 1),
        MakeGridColumn(u"Remind date", -1, GD_DATE, 1500, false, 4),
        MakeGridColumn(u"Remind text", -1, GD_EDITTEXT, 1500, false),
        MakeGridColumn(u"Relation symbol", RelationSymbolPicture, GD_PICTURE, 400, false, 1),
        MakeGridColumn(u"Language", 9, GD_EDITTEXT, 400, false, EditTextWhole | EditTextLanguages),
        s_GridColumn {},
    };
    InitNoteGridColumns(grid, columns.data());
}

} // namespace

CNoteChild2View::CNoteChild2View(QWidget* parent)
    : CRelPageView(parent, QStringLiteral("relatedNotes"), RelCheck, RelSubject)
{
}

// The order matters. The columns must exist before a saved layout can be applied to them, and the
// parent must be read before the refresh, because Search gives up while m_parent.ID is 0. The pane
// signs up for change notices last, when its rows have been loaded.
void CNoteChild2View::OnInitialUpdate()
{
    InitRelatedNoteGrid(*m_grid);
    s_DynServices* s = State().services;
    ReadParent(s, State().facade);
    m_dropTarget.Register(m_grid->viewport(), this);
    LoadNoteGridLayout(*m_grid, this, RelatedNotesView);
    OnRefresh();
    if (s && s->RegisterChangeWindow)
        s->RegisterChangeWindow(this);
}

// Two numbers identify the parent. m_parent.ID is its registration ID, which links refer to; the
// result here is its ID in its own data table, which the note columns FROM and REMIND_RESPONSIBLE
// hold. Mixing them up compiles without complaint and finds the wrong notes.
std::int64_t CNoteChild2View::ParentID()
{
    CDynDatabase* facade = State().facade;
    return facade && m_parent.ID != 0 ? facade->RElem2ID(m_parent, true) : 0;
}

// ---- search and rows ---------------------------------------------------------------

void CNoteChild2View::Search()
{
    CDynDatabase* facade = State().facade;
    CDAOTabNote* notes = State().notes;
    // Returning here leaves m_entries as it was; the map is replaced only after a complete read.
    if (!facade || !notes || m_parent.ID == 0)
        return;
    // The -1 below matters because notes without a sender or responsible person store 0 in these
    // columns, as CNoteFormView::Save does. Binding 0 for a parent without a data row would list
    // all of those notes.
    const std::int64_t parentID = ParentID();
    // A parent without a data row matches no sender or responsible person.
    const std::int64_t byColumn = parentID != 0 ? parentID : -1;
    CExtDatabase& db = facade->m_database;
    // The parent and the link indexes belong to the join: a note's links to
    // other records then give no row of their own, and every note's rows come
    // together.
    const QString sql = QStringLiteral(
        "SELECT %1, %2, %3 FROM NOTE n JOIN REGISTRATION r ON n.REG_ID = r.ID "
        "LEFT OUTER JOIN OBJECT_RELATION2 rel ON rel.REG_ID = r.ID AND rel.LINK_REG_ID = ? AND rel.REL_INDEX IN (%4, %5, %6) "
        "WHERE rel.ID IS NOT NULL OR n.\"FROM\" = ? OR n.REMIND_RESPONSIBLE = ? ORDER BY n.ID")
        .arg(CExtDatabase::PrefixColumns(notes->GetColumns(), QStringLiteral("n."), QStringLiteral(",")),
             CExtDatabase::PrefixColumns(facade->m_tabRegistration.GetColumns(), QStringLiteral("r."), QStringLiteral(",")),
             CExtDatabase::PrefixColumns(facade->m_tabObjectRelation2.GetColumns(), QStringLiteral("rel."), QStringLiteral(",")))
        .arg(LinkPlain).arg(LinkAddressee).arg(LinkParticipant);
    // Rows are gathered here first and not in m_entries, since the old entries are still needed
    // for their check marks and must survive a failed query. The outer join also yields notes
    // found by FROM or REMIND_RESPONSIBLE alone; their link columns are null.
    std::vector<s_NoteChildItem> found;
    try {
        // The values follow the question marks in the text: first the registration ID for the
        // link, then the data-table ID twice. For a parent with registration 900 and account row
        // 12, a note qualifies by a link to 900, or by 12 as its sender or responsible person.
        CRecordsetU rs(&db);
        rs.SetQueryParams({zq::db::QueryParam::Int64(m_parent.ID), zq::db::QueryParam::Int64(byColumn),
                           zq::db::QueryParam::Int64(byColumn)});
        rs.SetRowsetSize(25);
        rs.Open(CRecordset::forwardOnly, sql, CRecordset::readOnly | CRecordset::useMultiRowFetch);
        while (!rs.IsEOF()) {
            s_NoteChildItem row;
            s_ObjectRelation2 link;
            // One index runs on through all three DB2Row calls, so they must stay in the order of
            // the column groups in the SELECT: note, registration, link.
            int index = 0;
            notes->DB2Row(row.note, rs, index);
            facade->m_tabRegistration.DB2Row(row.registration, rs, index);
            facade->m_tabObjectRelation2.DB2Row(link, rs, index);
            // A note with several links to the parent comes as several rows. ORDER BY n.ID puts
            // them next to each other, so comparing with the last entry is enough: if note 7 is
            // both a plain link and an addressee, its second row only adds a link to the entry
            // already there.
            if (!found.empty() && found.back().note.ID == row.note.ID) {
                found.back().FileLink(link);
            } else {
                facade->m_tabObjectType.Find(db, row.registration.OID, row.registration.OTYPE, &row.objectType);
                row.FileLink(link);
                // The check mark lives only in the entry, not in the database, so it is carried
                // over from the previous list. Notes that were not listed before start with the
                // default.
                if (const auto it = m_entries.find(row.registration.ID); it != m_entries.end())
                    row.check = it->second.check;
                found.push_back(row);
            }
            rs.MoveNext();
        }
    } catch (const CDBException& e) {
        ModuleLog().LogSource(QStringLiteral("CNoteChild2View::Search"), LogLevel::Error, u"%s\r\n%s", e.m_strError, sql);
        // The old entries stay, so a failed query does not empty the pane.
        return;
    }
    m_entries.clear();
    m_entries.reserve(found.size() + 3);
    for (s_NoteChildItem& item : found) {
        // The icon needs the whole entry: its links arrive row by row.
        item.SetIcon(parentID);
        // The map is keyed by registration ID, the number that grid rows carry as rID and that
        // change notices bring.
        m_entries[item.note.REG_ID] = item;
    }
}

void CNoteChild2View::FillRow(int gridRow)
{
    if (!m_grid->Data().IsValidRow(gridRow))
        return;
    // The row knows its note only by rID; the rest comes from m_entries. A row whose entry is gone
    // is left as it is.
    zq::grid::s_GridRow& data = m_grid->Data().GetRow(gridRow);
    const auto it = m_entries.find(data.rID);
    if (it == m_entries.end())
        return;
    const s_NoteChildItem& item = it->second;
    // The key is the note's data-table ID, unlike rID. AddExisting relies on this when it selects
    // a row by key.
    data.key = item.note.ID;
    const s_Registration& reg = item.registration;
    // A check mark outranks deletion: a deleted note that is checked shows the checked colour.
    m_grid->SetRowBackColor(gridRow, item.check ? RelatedChecked : reg.IsDeleted() ? RelatedDeleted : RelatedPlain);
    const zq::frames::s_RecordTexts texts = zq::frames::RecordTextsOf(reg);
    m_grid->SetCell(gridRow, RelCheck, &item.check);
    m_grid->SetCell(gridRow, RelSecurity, texts.rights);
    m_grid->SetCell(gridRow, RelWritePermission, texts.state);
    m_grid->SetCell(gridRow, RelSubject, item.note.SUBJECT);
    m_grid->SetCell(gridRow, RelLastChanged, reg.DATA_CHANGE);
    m_grid->SetCell(gridRow, RelDate, item.note.DATE);
    m_grid->SetCell(gridRow, RelType, item.objectType.NAME);
    m_grid->SetCell(gridRow, RelOwner, texts.owner);
    m_grid->SetCell(gridRow, RelIcon, &item.icon);
    m_grid->SetCell(gridRow, RelRemindDate, item.note.REMIND_DATE);
    m_grid->SetCell(gridRow, RelRemindText, item.note.REMIND_TEXT);
    const std::int64_t parentID = ParentID();
    // Marks the notes the parent is responsible for. The test for 0 is needed because a note
    // without a responsible person stores 0, which would otherwise equal the ID of a parent that
    // has no data row.
    const int symbol = parentID != 0 && item.note.REMIND_RESPONSIBLE == parentID ? RelationSymbolPicture : -1;
    m_grid->SetCell(gridRow, RelSymbol, &symbol);
    m_grid->SetCell(gridRow, RelLanguage, texts.language);

    // A completed or failed reminder is struck through. The value 0 is written as well, so that a
    // reopened reminder loses its strike.
    const int closed = (item.note.SET0 & (NoteCompleted | NoteFailed)) != 0 ? zq::grid::CellStrike : 0;
    for (const int column : {RelRemindDate, RelRemindText}) {
        // Font styles are addressed by the column's current position, with row and column both
        // shifted by one, whereas SetCell takes the enum value and the plain row. A column with a
        // negative position has no such cell and is skipped.
        if (column < m_grid->ColumnCount() && m_grid->Column(column).position >= 0)
            m_grid->SetCellFontStyle(gridRow + 1, m_grid->Column(column).position + 1, closed);
    }
}

void CNoteChild2View::RefreshNote(std::int64_t rID, bool select)
{
    CDynDatabase* facade = State().facade;
    CDAOTabNote* notes = State().notes;
    if (!facade || !notes || rID <= 0 || m_parent.ID == 0)
        return;
    // From here the method repeats for one note what Search does for all. It ends in one of three
    // ways: the entry and row are added or renewed, they are removed because the note no longer
    // concerns the parent, or nothing changes.
    CExtDatabase& db = facade->m_database;
    const auto existing = m_entries.find(rID);
    s_NoteChildItem item;
    // A note that could not be read may well be there: its row stays as it shows.
    if (ReadRegistrationOf(*facade, rID, item.registration, true).state == RecordNow::Unread)
        return;
    // A registration that no longer exists, or one that is not a note, gives 0 here. Then related
    // stays false and a row still listed for it is removed.
    const std::int64_t noteID = item.registration.ID != 0 && item.registration.OID == daoNOTE
        ? facade->RElem2ID(item.registration, true) : 0;
    bool related = false;
    if (noteID > 0 && notes->GetElement(db, noteID, item.note)) {
        facade->m_tabObjectType.Find(db, item.registration.OID, item.registration.OTYPE, &item.objectType);
        // These are the same three link kinds as in the query of Search. Both lists must change
        // together, or a note would come and go depending on which of the two methods read it
        // last.
        for (const std::int64_t index : {LinkPlain, LinkAddressee, LinkParticipant}) {
            s_ObjectRelation2 link;
            if (facade->m_tabObjectRelation2.Find(db, rID, m_parent.ID, index, &link) && link.ID != 0)
                item.FileLink(link);
        }
        item.check = existing != m_entries.end() ? existing->second.check : 0;
        // The links have to be filed before this point, since the icon and the relation test below
        // are worked out from the whole entry.
        item.SetIcon(ParentID());
        related = item.IsRelatedTo(ParentID(), m_parent.ID);
    }
    if (related) {
        // Noted before the assignment below, because inserting into an unordered_map may rehash it
        // and make the iterator invalid.
        const bool listed = existing != m_entries.end();
        m_entries[rID] = item;
        const int gridRow = RowForRecord(rID, listed);
        // Without a row to draw, the entry still stays in the map.
        if (gridRow < 0)
            return;
        FillRow(gridRow);
        if (select)
            m_grid->SetCurRow(gridRow);
    } else if (existing != m_entries.end()) {
        RemoveRecordRow(rID);
        m_entries.erase(existing);
    }
}

// ---- commands --------------------------------------------------------------------------

std::int64_t CNoteChild2View::NewNoteIndex(int kind) const
{
    // Only an account can be an addressee or a participant. A mail made from an account is
    // therefore linked as LinkAddressee and a meeting as LinkParticipant, while the same mail made
    // from a task gets LinkPlain.
    const bool account = m_parent.OID == daoACCOUNT;
    switch (kind) {
    case KindMail:
    case KindPhone:
    case KindPost:
        return account ? LinkAddressee : LinkPlain;
    case KindMeeting:
        return account ? LinkParticipant : LinkPlain;
    default:
        return LinkPlain;
    }
}

// Looks up whether a note of this kind may hold the link that NewNoteIndex picks to a record of
// the parent's type. It decides the command's state and is asked again in NewNote before anything
// is written.
bool CNoteChild2View::MayAddNote(int kind)
{
    CDynDatabase* facade = State().facade;
    if (!facade || m_parent.ID == 0)
        return false;
    try {
        return facade->m_tabObjectRelationAllow.Exists(facade->m_database, daoNOTE, kind, NewNoteIndex(kind),
                                                       m_parent.OID, m_parent.OTYPE);
    } catch (const CDBException&) {
        return false;  // logged by the table
    }
}

void CNoteChild2View::NewNote(int kind)
{
    CDynDatabase* facade = State().facade;
    s_DynServices* s = State().services;
    if (!facade || !s || m_parent.ID == 0 || !MayAddNote(kind))
        return;
    // The links are the new note's, the user's own: a colleague's record
    // takes it as the database does, whoever may change the record itself.
    if (!MayFileNewRecordUnder(*facade, m_parent.ID))
        return;
    const std::int64_t index = NewNoteIndex(kind);
    CObjectRelation2Array links;
    s_ObjectRelation2 toParent;
    toParent.LINK_REG_ID = m_parent.ID;
    toParent.REL_INDEX = index;
    links.push_back(toParent);
    // A plain note is linked to the parent alone.
    if (kind != KindNote) {
        // The user's own account takes part in the mail, call, meeting or post.
        const s_AUser user = facade->m_tabAUser.Get(facade->m_database, facade->GetCurrentUserID());
        const std::int64_t account = user.ACCOUNT_RID.isEmpty() ? 0 : facade->RID2rID(user.ACCOUNT_RID, true);
        if (account != 0) {
            // Copying toParent gives the user's account the same link index as the parent: for a
            // meeting made from an account both become participants, for one made from a task both
            // are plain links.
            s_ObjectRelation2 toUser = toParent;
            toUser.LINK_REG_ID = account;
            links.push_back(toUser);
        }
    }
    s_Note note;
    // If no note was made, nothing is announced and the list stays as it is.
    if (!CTabNoteView::NoteAdd(&note, kind, &links, this))
        return;
    UpdateCacheNow(*facade);
    // The pane names itself as the sender and refreshes its own row in the next step. AddExisting
    // passes nullptr instead and has no such step, so its new row depends on the notice coming
    // back through OnRecordChanged.
    s->NotifyRecordChanged(note.REG_ID, this);
    RefreshNote(note.REG_ID, true);
    zq::frames::MarkNewRecord(note.REG_ID);
    s->OpenRecord(note.REG_ID);
}

void CNoteChild2View::AddExisting()
{
    CDynDatabase* facade = State().facade;
    s_DynServices* s = State().services;
    if (!facade || !s || !s->SelectRelRecord || m_parent.ID == 0)
        return;
    std::int64_t chosen = 0;
    if (!s->SelectRelRecord(&chosen, LinkPlain, m_parent.ID, 1, 1, nullptr, 0) || chosen <= 0)
        return;
    CExtDatabase& db = facade->m_database;
    // A link changes both records it joins: the note and the pane's record.
    if (!MayChangeRecordNow(*facade, chosen) || !MayChangeRecordNow(*facade, m_parent.ID))
        return;
    s_ObjectRelation2 link;
    // The note is the near end of the link and the parent the far end. Search and RefreshNote look
    // for links in this direction only; a link stored the other way round would not list the note.
    link.REG_ID = chosen;
    link.LINK_REG_ID = m_parent.ID;
    link.REL_INDEX = LinkPlain;
    try {
        s_ObjectRelation2 found;
        // If the link is already stored, Add receives that row with its ID instead of a blank one,
        // so choosing a listed note again does not ask for a second link.
        if (facade->m_tabObjectRelation2.Find(db, chosen, m_parent.ID, LinkPlain, &found) && found.ID != 0)
            link = found;
    } catch (const CDBException&) {
        return;  // logged by the table
    }
    if (facade->m_tabObjectRelation2.Add(db, &link) != 0)
        return;
    UpdateCacheNow(*facade);
    s->NotifyRecordChanged(chosen, nullptr);
    // Rows are keyed by data-table ID, so the chosen registration ID is converted first.
    m_grid->SelectRowByKey(facade->rID2ID(chosen, true));
}

void CNoteChild2View::DeleteSelection()
{
    s_DynServices* s = State().services;
    ZqIDList rIDs;
    if (!s || !s->RID_DeleteRel || !GetSelectedRIDs(rIDs))
        return;
    // The host does the unlinking and gets NoteUnlinkCallback as an untyped pointer. The cast
    // hides its signature from the compiler, so a change to the callback's parameters will not be
    // reported here.
    s->RID_DeleteRel(&rIDs, m_parent.ID, 1, 1, reinterpret_cast<void*>(&NoteUnlinkCallback), nullptr);
    s->NotifyRecordsChanged(&rIDs, 1);
}

bool CNoteChild2View::onCommandState(UINT id, zq::win::CmdState& state)
{
    // KindOfNewNoteCommand gives 0 for other commands, so no note kind may have the value 0.
    // onCommand tests in the same order as this method; a command added to one belongs in the
    // other too.
    if (const int kind = KindOfNewNoteCommand(static_cast<int>(id))) {
        state.enabled = MayAddNote(kind);
        return true;
    }
    if (NoteReminderCommandState(*this, id, state))
        return true;
    switch (id) {
    case zq::frames::CmdDelete:
    case CmdAddExisting:
    case zq::frames::CmdNew:
        // Enabled without a look at the data: AddExisting and DeleteSelection do their own checks
        // when they run.
        state.enabled = true;
        return true;
    default:
        return CRelPageView::onCommandState(id, state);
    }
}

bool CNoteChild2View::onCommand(UINT id)
{
    if (const int kind = KindOfNewNoteCommand(static_cast<int>(id))) {
        NewNote(kind);
        return true;
    }
    if (RunNoteReminderCommand(*this, id))
        return true;
    switch (id) {
    case zq::frames::CmdNew:
        ShowNoteFunctionMenu(this, *m_grid, QPoint(-1, -1), NewNotePopup);
        return true;
    case zq::frames::CmdDelete:
        DeleteSelection();
        return true;
    case CmdAddExisting:
        AddExisting();
        return true;
    case zq::frames::CmdSaveLayout:
        SaveNoteGridLayout(*m_grid, this, RelatedNotesView);
        return false;  // the frame saves its own layout too
    default:
        return CRelPageView::onCommand(id);
    }
}

// ---- messages --------------------------------------------------------------------------

zq::win::LRESULT CNoteChild2View::MarkRow(zq::grid::s_GridCellChange& change, std::int64_t rID)
{
    const auto it = m_entries.find(rID);
    // The entry may have gone since the row was drawn, in which case a null pointer is passed. The
    // whole row is filled again because the check mark also decides its background colour.
    return TakeRowMark(*m_grid, change, it != m_entries.end() ? &it->second : nullptr, &s_NoteChildItem::check,
                       [this](int row, const s_NoteChildItem&) { FillRow(row); });
}

LRESULT CNoteChild2View::OnDrop(const zq::grid::s_RecordDrop& drop)
{
    CDynDatabase* facade = State().facade;
    s_DynServices* s = State().services;
    if (!facade || !s || !s->RID_MoveRel || m_parent.ID == 0)
        return 0;
    // Only notes are linked here, and a record is never linked to itself.
    if (!drop.hasInfo || drop.info.table != daoNOTE)
        return 0;
    // A single dragged record is compared by its RID text, before any lookup. With several, the
    // loop below leaves the parent out and keeps the rest.
    if (drop.info.count == 1 && zq::grid::FixedFieldText(drop.info.singleRID) == m_parentRID)
        return 0;
    ZqIDList rIDs;
    for (const QString& rid : drop.rids) {
        const std::int64_t rID = facade->RID2rID(rid, true);
        // RIDs that cannot be resolved are passed over, so one bad entry does not stop the others.
        if (rID > 0 && rID != m_parent.ID)
            rIDs.Add(rID);
    }
    if (rIDs.IsEmpty()) {
        if (drop.blockRead)
            AppMessageBox(QStringLiteral("The dropped data names no record that can be linked."));
        return 0;
    }
    // The host's run checks the dropped notes; the pane's record changes too.
    if (!MayChangeRecordNow(*facade, m_parent.ID))
        return 0;
    s->RID_MoveRel(&rIDs, 0, m_parent.ID, LinkPlain, 1, 1, 1, 1);
    s->NotifyRecordsChanged(&rIDs, 0);
    // The result is 1 only when the move was handed to the host; each refusal above returns 0.
    return 1;
}

void CNoteChild2View::OnRecordChanged(const s_RecordChange& change)
{
    // The last test catches a listed note whose notice does not carry the note type. Notes of
    // other records get through as well, and RefreshNote sorts them out by reading their links. It
    // is called without selecting, so a change made elsewhere does not move the user's current
    // row.
    if (change.objectType.OID == daoNOTE || change.registration.OID == daoNOTE || m_entries.count(change.registration.ID))
        RefreshNote(change.registration.ID, false);
}

LRESULT CNoteChild2View::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == zq::win::WM_GRID_BEGINDRAG)
        return DragViewSelection(*this, *m_grid, wParam, m_parent.ID, daoNOTE, 0, 0, 1) ? 1 : 0;
    return CRelPageView::windowProc(msg, wParam, lParam);
}

bool CNoteChild2View::OnContextMenu(const QPoint& globalPos)
{
    ShowNoteFunctionMenu(this, *m_grid, globalPos);
    return true;
}
