// The related-files pane: its grid, the query of the record's documents,
// row upkeep from change notices, commands and drops.
#include "modules/files/CFileChildView.h"

#include "modules/files/DocumentOpen.h"
#include "modules/files/FileAdding.h"
#include "modules/files/FileUnlink.h"
#include "modules/files/FilesModule.h"
#include "modules/files/FilesTables.h"

#include "core/db/CDBException.h"
#include "core/db/QueryParam.h"
#include "facade/CDynDatabase.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/MayChangeRecordNow.h"
#include "ui/frames/RecordChange.h"
#include "ui/frames/RecordGoneMessage.h"
#include "ui/frames/RowMark.h"
#include "ui/frames/SelectionDrag.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"
#include "ui/grid/GridCommands.h"
#include "ui/grid/RecordDropTarget.h"
#include "ui/frames/NewRecords.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDropEvent>
#include <QHeaderView>

using namespace zq::files;
using zq::win::LPARAM;
using zq::win::LRESULT;
using zq::win::UINT;
using zq::win::WPARAM;

namespace {

// The host's submenu of new records in the function menus of the pane.
constexpr int FileChildNewPopup = 33086;

} // namespace

// Lists the documents linked to the record of the window and lets the user add, attach, unlink,
// open and drop them. m_rows, keyed by rID, holds the data behind the grid: Search replaces it as
// a whole, UpdateRow brings a single record up to date, and FillRow paints from it. Whether the
// window's record is itself a document or folder decides the relation and the side of the link it
// stands on, and queries, commands and drops all follow that choice. Commands that add records
// write to the database first and then call UpdateRow, which lists only what it finds linked
// there.
CFileChildView::CFileChildView(QWidget* parent)
    : CRelPageView(parent, QStringLiteral("relatedFiles"), FileColCheck, FileColName)
{
}

CFileChildView::~CFileChildView() = default;

// True for any JFILE3 record. The window's record is then on the REG_ID side of the links and its
// content on the LINK_REG_ID side; for other records the files are on the REG_ID side. Code that
// builds or looks up a link must keep to this.
bool CFileChildView::IsFolder() const
{
    return m_parent.OID == daoJFILE3;
}

std::int64_t CFileChildView::RelIndex() const
{
    return IsFolder() ? FolderContentRelation : AttachedFileRelation;
}

void CFileChildView::OnInitialUpdate()
{
    InitFileListGrid(*m_grid);
    s_DynServices* s = State().services;
    ReadParent(s, State().facade);
    m_dropTarget = new zq::grid::CRecordDropTarget(m_grid->viewport(), this);
    m_dropTarget->SetAcceptFilter([this](const zq::grid::s_RecordDrop& drop) { return AcceptsDrop(drop); });
    // Installed after the drop target, so it sees the keys of a drop first.
    m_grid->viewport()->removeEventFilter(this);
    // Qt calls the filter installed last first, so removing and installing it again puts this pane
    // ahead of the drop target.
    m_grid->viewport()->installEventFilter(this);
    LoadFileListLayout(*m_grid, this, RelatedFilesID);
    OnRefresh();
    // Registered last, when the grid is set up and filled.
    if (s && s->RegisterChangeWindow)
        s->RegisterChangeWindow(this);
}

// ---- search and rows ---------------------------------------------------------------

void CFileChildView::Search()
{
    FilesState& s = State();
    // Without a record there is nothing to bind; m_rows is left as it was.
    if (!s.facade || !s.files || m_parent.ID == 0)
        return;
    CExtDatabase& db = s.facade->m_database;
    // The record is bound: only the relation decides the side it is on.
    const QString recordSide = IsFolder() ? QStringLiteral("r.ID = rel.LINK_REG_ID AND rel.REG_ID = ?")
                                          : QStringLiteral("r.ID = rel.REG_ID AND rel.LINK_REG_ID = ?");
    // The five texts are put in by one call, and the relation number then takes the remaining %6.
    // The column lists stand in the order file, registration, link, and the reads below must
    // follow it, because they share one running index.
    const QString sql = QStringLiteral("SELECT %1, %2, %3 FROM %4 n, REGISTRATION r, OBJECT_RELATION2 rel "
                                       "WHERE n.REG_ID = r.ID AND %5 AND rel.REL_INDEX = %6")
                            .arg(CExtDatabase::PrefixColumns(s.files->GetColumns(), QStringLiteral("n."), QStringLiteral(",")),
                                 CExtDatabase::PrefixColumns(s.facade->m_tabRegistration.GetColumns(), QStringLiteral("r."),
                                                             QStringLiteral(",")),
                                 CExtDatabase::PrefixColumns(s.facade->m_tabObjectRelation2.GetColumns(),
                                                             QStringLiteral("rel."), QStringLiteral(",")),
                                 s.files->GetTableName(), recordSide)
                            .arg(RelIndex());
    // Collected apart from m_rows and moved in only after the last row, so a query that fails
    // halfway leaves the old list whole.
    std::unordered_map<std::int64_t, s_FileListRow> found;
    try {
        CRecordsetU rs(&db);
        rs.SetQueryParams({zq::db::QueryParam::Int64(m_parent.ID)});
        rs.SetRowsetSize(25);
        rs.Open(CRecordset::forwardOnly, sql, CRecordset::readOnly | CRecordset::useMultiRowFetch);
        while (!rs.IsEOF()) {
            s_FileListRow row;
            int index = 0;
            s_File3 file;
            s.files->DB2Row(file, rs, index);
            row.file = zq::files::s_FileListFile::Of(file);
            s_Registration registration;
            s.facade->m_tabRegistration.DB2Row(registration, rs, index);
            row.registration = zq::frames::s_ListedRegistration::Of(registration);
            s_ObjectRelation2 link;  // read past: the statement finds the page's records through it
            s.facade->m_tabObjectRelation2.DB2Row(link, rs, index);
            // The check mark is not among the columns read here, so it is carried over from the
            // old row with the same rID. Records no longer found lose theirs.
            if (const auto it = m_rows.find(row.registration.ID); it != m_rows.end())
                row.checked = it->second.checked;
            // Keyed by rID, so a document that the join returns twice is still listed once.
            found[row.registration.ID] = row;
            rs.MoveNext();
        }
    } catch (const CDBException& e) {
        ModuleLog().LogSource(QStringLiteral("CFileChildView::Search"), LogLevel::Error, u"%s\r\n%s", e.m_strError, sql);
        return;
    }
    m_rows = std::move(found);
}

// A grid row whose record is not in m_rows keeps its cells as they are.
void CFileChildView::FillRow(int gridRow)
{
    if (!m_grid->Data().IsValidRow(gridRow))
        return;
    const auto it = m_rows.find(m_grid->Data().GetRow(gridRow).rID);
    if (it != m_rows.end())
        FillFileListRow(*m_grid, gridRow, it->second);
}

// Makes the list agree with the database for one record, whether it was added, changed, unlinked
// or deleted. It reads the record, looks for its link to the window's record, and then removes,
// adds or repaints the row. Calling it for a record that does not belong here is harmless to the
// list: without a link nothing is added.
void CFileChildView::UpdateRow(std::int64_t rID, bool select)
{
    FilesState& s = State();
    if (!s.facade || rID <= 0 || m_parent.ID == 0)
        return;
    const auto existing = m_rows.find(rID);
    s_FileListRow row;
    if (existing != m_rows.end())
        row.checked = existing->second.checked;
    bool linked = false;
    const RecordRead read = ReadFileListRow(rID, row);
    // Unread differs from a record that is gone: a failed read must not take the row off the list,
    // while a missing record leaves linked false and its row is removed below.
    if (read.state == RecordNow::Unread)
        return;  // the row stays as it shows (logged)
    if (read.state == RecordNow::There) {
        CExtDatabase& db = s.facade->m_database;
        try {
            s_ObjectRelation2 link;
            // Find takes the REG_ID side first, so the two rIDs change places with the kind of
            // record. A link counts only if the result is positive and the row read has an ID.
            linked = (IsFolder() ? s.facade->m_tabObjectRelation2.Find(db, m_parent.ID, rID, FolderContentRelation, &link)
                                 : s.facade->m_tabObjectRelation2.Find(db, rID, m_parent.ID, AttachedFileRelation, &link))
                    > 0
                && link.ID != 0;
        } catch (const CDBException&) {
            return;  // logged by the table; the row stays as it is
        }
    }
    if (!linked) {
        if (existing != m_rows.end()) {
            RemoveRecordRow(rID);
            m_rows.erase(existing);
        }
        return;
    }
    // Worked out before the assignment below, because inserting into an unordered_map can rehash
    // it and make the iterator invalid.
    const bool listed = existing != m_rows.end();
    m_rows[rID] = row;
    const int gridRow = RowForRecord(rID, listed);
    // No grid row was given for the record; its data stays in m_rows.
    if (gridRow < 0)
        return;
    {
        // The block ends the redraw lock before the current row is moved.
        CExtGridRedrawLock lock(*m_grid);
        FillRow(gridRow);
    }
    if (select)
        m_grid->SetCurRow(gridRow);
}

// ---- commands --------------------------------------------------------------------------

bool CFileChildView::MayCreate(int objectType)
{
    // Answers for the menu state and again when the command runs. A missing database, a missing
    // record or a failed query all count as not allowed.
    CDynDatabase* facade = State().facade;
    if (!facade || m_parent.ID == 0)
        return false;
    try {
        // The pair is tested in the direction of the link the command makes.
        return IsFolder()
            ? facade->m_tabObjectRelationAllow.Exists(facade->m_database, daoJFILE3, m_parent.OTYPE,
                                                      FolderContentRelation, daoJFILE3, objectType)
            : facade->m_tabObjectRelationAllow.Exists(facade->m_database, daoJFILE3, objectType,
                                                      AttachedFileRelation, m_parent.OID, m_parent.OTYPE);
    } catch (const CDBException&) {
        return false;  // logged by the table
    }
}

// Templates of the link to the window's record, handed to the functions that create files and
// folders. UpdateRow lists a new record only once that link exists.
CObjectRelation2Array CFileChildView::Templates() const
{
    return LinkTemplates(m_parent.ID, RelIndex());
}

void CFileChildView::StoreFiles()
{
    // Checked again here, because a command can arrive without its state having been asked for.
    if (!MayCreate(FileObjectType))
        return;
    const std::vector<FileEntry> stored = AddPickedFiles(ModuleContext(), Templates(), this);
    // Entries without a record ID are passed over. Each listed file is made current in turn, so
    // the last one stays selected.
    for (const FileEntry& entry : stored)
        if (entry.rID > 0)
            UpdateRow(entry.rID, true);
}

void CFileChildView::NewFolder()
{
    FilesState& s = State();
    if (!s.facade || !MayCreate(FolderObjectType))
        return;
    s_File3 row;
    if (!Add(ModuleContext(), row, FolderObjectType, Templates(), this))
        return;
    // The order matters: the updater is refreshed and the notice sent before the pane reads the
    // new folder back, and the folder is marked as new before its window is asked for.
    s.facade->m_updater.RefreshBlocking(s.facade->m_database);
    if (s.services)
        s.services->NotifyRecordChanged(row.REG_ID, this);
    UpdateRow(row.REG_ID, true);
    zq::frames::MarkNewRecord(row.REG_ID);
    if (s.services)
        s.services->OpenRecord(row.REG_ID);
}

void CFileChildView::AttachExisting()
{
    FilesState& s = State();
    if (!s.facade || !s.services || !s.services->SelectRelRecord || m_parent.ID == 0)
        return;
    std::int64_t chosen = 0;
    // Folder: the chosen record goes on the link side; otherwise the
    // record of the window does.
    if (!s.services->SelectRelRecord(&chosen, RelIndex(), m_parent.ID, IsFolder() ? 0 : 1, 1, nullptr, 0) || chosen <= 0)
        return;
    CExtWaitCursor wait;
    CExtDatabase& db = s.facade->m_database;
    // The link changes both records it joins: the chosen one and this one.
    if (!MayChangeRecordNow(*s.facade, chosen) || !MayChangeRecordNow(*s.facade, m_parent.ID))
        return;
    s_ObjectRelation2 link;
    // With window record 500 and chosen record 700, a folder's window gives the link 500 to 700,
    // while any other record's window gives 700 to 500.
    link.REG_ID = IsFolder() ? m_parent.ID : chosen;
    link.LINK_REG_ID = IsFolder() ? chosen : m_parent.ID;
    link.REL_INDEX = RelIndex();
    try {
        s_ObjectRelation2 found;
        // Looked up first so that attaching the same record twice does not store a second link.
        // The row is still refreshed and selected, so the user sees where it is.
        if (s.facade->m_tabObjectRelation2.Find(db, link.REG_ID, link.LINK_REG_ID, link.REL_INDEX, &found) > 0
            && found.ID != 0) {
            UpdateRow(chosen, true);
            return;  // linked already
        }
    } catch (const CDBException&) {
        return;  // logged by the table
    }
    // Anything but 0 means the link was not stored, so nobody is notified and no row is added.
    if (s.facade->m_tabObjectRelation2.Add(db, &link) != 0)
        return;
    s.facade->m_updater.RefreshBlocking(db);
    s.services->NotifyRecordChanged(chosen, this);
    UpdateRow(chosen, true);
}

void CFileChildView::DeleteSelection()
{
    s_DynServices* s = State().services;
    ZqIDList rIDs;
    // An empty or unreadable selection ends here, before the host is asked to unlink anything.
    if (!s || !s->RID_DeleteRel || m_parent.ID == 0 || !GetSelectedRIDs(rIDs))
        return;
    s->RID_DeleteRel(&rIDs, m_parent.ID, 1, 1, reinterpret_cast<void*>(&FileUnlinkCallback), nullptr);
    // The rows are not removed here; a row goes when UpdateRow runs for its record and finds no
    // link.
    s->NotifyRecordsChanged(&rIDs, 1);
}

// Gives the current grid row only if its record is in m_rows, otherwise -1. Callers rely on this
// when they use m_rows.at, which would throw for an unknown rID.
int CFileChildView::CurrentFileRow() const
{
    const int gridRow = m_grid->GetCurRow();
    if (!m_grid->Data().IsValidRow(gridRow))
        return -1;
    return m_rows.count(m_grid->Data().GetRow(gridRow).rID) ? gridRow : -1;
}

void CFileChildView::ViewDocument(bool checkSelection)
{
    FilesState& s = State();
    const int gridRow = CurrentFileRow();
    if (!s.facade || !s.files || gridRow < 0)
        return;
    const s_FileListRow& row = m_rows.at(m_grid->Data().GetRow(gridRow).rID);
    // Despite its name the flag tests the type of the current row, not the selection: with it,
    // folders are turned away.
    if (checkSelection && row.registration.OTYPE != FileObjectType)
        return;
    // Open is given the JFILE3 row ID, not the record's rID.
    zq::files::Open(s.facade->m_database, *s.files, row.file.ID, ModuleContext().tempDir, true);
}

// Returns true for the commands the pane knows, whether enabled or not; others go to the base
// class. New, delete and attach are always enabled and do their checks when they run. Storing
// files and making a folder query the database each time their state is asked for.
bool CFileChildView::onCommandState(UINT id, zq::win::CmdState& state)
{
    switch (id) {
    case zq::frames::CmdNew:
    case zq::frames::CmdDelete:
    case CmdAttachExisting:
        state.enabled = true;
        return true;
    case CmdViewCurrent:
        state.enabled = GetSelectedCount() > 0;
        return true;
    case StoreFilesCommandID:
        state.enabled = MayCreate(FileObjectType);
        return true;
    case NewFolderCommandID:
        state.enabled = MayCreate(FolderObjectType);
        return true;
    case ViewFileCommandID: {
        ZqIDList selected;
        const int gridRow = CurrentFileRow();
        // The selection and the current row are separate things in the grid, so both are tested:
        // exactly one record selected, and the current row a document.
        state.enabled = GetSelectedRIDs(selected) && selected.GetSize() == 1 && gridRow >= 0
            && m_rows.at(m_grid->Data().GetRow(gridRow).rID).registration.OTYPE == FileObjectType;
        return true;
    }
    default:
        return CRelPageView::onCommandState(id, state);
    }
}

bool CFileChildView::onCommand(UINT id)
{
    switch (id) {
    case zq::frames::CmdNew:
        if (s_DynServices* s = State().services; s && s->ShowFunctionMenu)
            s->ShowFunctionMenu(this, QCursor::pos().x(), QCursor::pos().y(), DYNPLACE_POPUP, 0, FileChildNewPopup);
        return true;
    case zq::frames::CmdDelete:
        DeleteSelection();
        return true;
    case CmdAttachExisting:
        AttachExisting();
        return true;
    case StoreFilesCommandID:
        StoreFiles();
        return true;
    case NewFolderCommandID:
        NewFolder();
        return true;
    case ViewFileCommandID: {
        zq::win::CmdState state;
        // Goes through the command state again, so the command obeys the one-document rule even
        // when it does not come from a menu that was just updated.
        if (onCommandState(id, state) && state.enabled)
            ViewDocument(true);
        return true;
    }
    case CmdViewCurrent:
        ViewDocument(false);
        return true;
    case zq::frames::CmdSaveLayout:
        SaveFileListLayout(*m_grid, this, RelatedFilesID);
        return false;  // the frame saves its own layout too
    default:
        return CRelPageView::onCommand(id);
    }
}

// ---- messages --------------------------------------------------------------------------

zq::win::LRESULT CFileChildView::MarkRow(zq::grid::s_GridCellChange& change, std::int64_t rID)
{
    // For a record that is not listed a null row is passed. The member pointer names the field
    // that takes the mark, and the callback repaints the row from m_rows.
    const auto it = m_rows.find(rID);
    return TakeRowMark(*m_grid, change, it != m_rows.end() ? &it->second : nullptr, &s_FileListRow::checked,
                       [this](int row, const s_FileListRow&) { FillRow(row); });
}

bool CFileChildView::AcceptsDrop(const zq::grid::s_RecordDrop& drop) const
{
    // Only documents and folders, with the source's information, and never
    // the record of this window onto itself.
    if (!drop.hasInfo || drop.info.table != daoJFILE3 || m_parent.ID == 0)
        return false;
    // Only a drag of a single record can be refused here, by comparing its RID text. If this
    // record is among several, OnDrop leaves it out and takes the rest.
    return !(drop.info.count == 1 && zq::grid::FixedFieldText(drop.info.singleRID) == m_parentRID);
}

LRESULT CFileChildView::OnDrop(const zq::grid::s_RecordDrop& drop)
{
    FilesState& s = State();
    if (!s.facade || !s.services || !s.services->RID_MoveRel || !AcceptsDrop(drop))
        return 0;
    // A move needs both: the records were dragged out of a folder's content, and Shift was down at
    // the last drag event seen by eventFilter. Otherwise the drop only adds links.
    const bool move = drop.info.relation == FolderContentRelation && (m_dropModifiers & Qt::ShiftModifier);
    std::int64_t source = 0;
    if (move) {
        source = s.facade->RID2rID(zq::grid::FixedFieldText(drop.info.sourceRID), true);
        if (source <= 0) {
            // The folder they are moved out of is gone: said, not dropped
            // quietly (its number went with its registration).
            zq::frames::SayRecordGone(0);
            return 0;
        }
    }
    ZqIDList rIDs;
    // The drag carries RIDs as text. Those that no longer give a record are left out, as is the
    // window's own record.
    for (const QString& rid : drop.rids) {
        const std::int64_t rID = s.facade->RID2rID(rid, true);
        if (rID > 0 && rID != m_parent.ID)
            rIDs.Add(rID);
    }
    // The host's run checks the dropped documents; this record changes too,
    // and so does the folder they are moved out of.
    if (rIDs.IsEmpty() || !MayChangeRecordNow(*s.facade, m_parent.ID) || (move && !MayChangeRecordNow(*s.facade, source)))
        return 0;
    // The same side rule as in AttachExisting: 0 when the window's record is on the REG_ID side, 1
    // when the files are.
    const int reverse = IsFolder() ? 0 : 1;
    // A copy of its own, because the host gets a pointer to rIDs; the checks, the notice and the
    // row updates below use this one.
    ZqIDList changed = rIDs;
    if (move && IsFolder()) {
        // From one folder into another: the host moves the content link.
        s.services->RID_MoveRel(&rIDs, source, m_parent.ID, RelIndex(), reverse, 0, 1, 1);
    } else {
        // Source 0 means there is nothing to move away from; the links are only added. Taking the
        // documents out of their folder is a separate step below.
        s.services->RID_MoveRel(&rIDs, 0, m_parent.ID, RelIndex(), reverse, 1, 1, 1);
        if (move) {
            // From a folder to another record: the folder lets go of those
            // that were linked here.
            ZqIDList linked;
            CExtDatabase& db = s.facade->m_database;
            for (const std::int64_t rID : changed) {
                s_ObjectRelation2 link;
                // The link is looked up after the host has run, so a document that was not linked
                // here is not taken out of its folder and lost from both places.
                if (s.facade->m_tabObjectRelation2.Find(db, rID, m_parent.ID, AttachedFileRelation, &link) > 0)
                    linked.Add(rID);
            }
            if (!linked.IsEmpty() && s.services->RID_DeleteRel)
                s.services->RID_DeleteRel(&linked, source, 0, 1, reinterpret_cast<void*>(&FileUnlinkCallback), nullptr);
        }
    }
    s.services->NotifyRecordsChanged(&changed, 0);
    // Runs over every dropped record, including any the host did not link: UpdateRow finds no link
    // for those and lists nothing.
    for (const std::int64_t rID : changed)
        UpdateRow(rID, false);
    return 1;
}

// A change of the window's own record refreshes the whole pane. Documents and folders are checked
// even when not listed, as they may just have been linked here; listed records are checked
// whatever table the notice names.
void CFileChildView::OnRecordChanged(const s_RecordChange& change)
{
    const std::int64_t rID = change.registration.ID;
    if (rID == m_parent.ID)
        OnRefresh();
    else if (change.registration.OID == daoJFILE3 || m_rows.count(rID))
        UpdateRow(rID, false);
}

LRESULT CFileChildView::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The drag takes along this record and its relation. Dropped with Shift in another of these
    // panes, a drag with the content relation is treated as a move.
    if (msg == zq::win::WM_GRID_BEGINDRAG)
        return DragViewSelection(*this, *m_grid, wParam, m_parent.ID, daoJFILE3, RelIndex(), IsFolder() ? 0 : 1, 1)
            ? 1
            : 0;
    return CRelPageView::windowProc(msg, wParam, lParam);
}

// QDragEnterEvent and QDragMoveEvent both derive from QDropEvent, so the one cast fits the three
// event types. The keys are kept because OnDrop receives only the records, not the Qt event.
bool CFileChildView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->viewport() && (event->type() == QEvent::Drop || event->type() == QEvent::DragMove
                                          || event->type() == QEvent::DragEnter)) {
        // Noted only: the drop target handles the drag.
        m_dropModifiers = static_cast<QDropEvent*>(event)->modifiers();
        return false;
    }
    return CRelPageView::eventFilter(watched, event);
}

bool CFileChildView::OnContextMenu(const QPoint& globalPos)
{
    ShowFileFunctionMenu(this, *m_grid, globalPos);
    return true;
}
