// The file manager's list: controls, listing a folder, name search, the
// upkeep of one row, the commands and the messages.
#include "modules/files/CTabFile3View.h"
#include "modules/files/DocumentExport.h"

#include "modules/files/DocumentOpen.h"
#include "modules/files/FileListGrid.h"
#include "modules/files/FileUnlink.h"
#include "modules/files/FilesModule.h"
#include "modules/files/FilesTables.h"

#include "core/AppMessageBox.h"
#include "core/db/CDBException.h"
#include "core/db/CRecordsetU.h"
#include "core/db/TransactionScope.h"
#include "facade/CDynDatabase.h"
#include "facade/RecordRights.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/CDir4Frame.h"
#include "ui/frames/CTabDir4View.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/HideListedSelection.h"
#include "ui/frames/MayChangeRecordNow.h"
#include "ui/frames/SearchScope.h"
#include "ui/frames/PutListedRow.h"
#include "ui/frames/RefreshListedRows.h"
#include "ui/frames/RecordChange.h"
#include "ui/frames/RecordGoneMessage.h"
#include "ui/frames/RowMark.h"
#include "ui/frames/SelectionDrag.h"
#include "ui/frames/ViewQueryAnswer.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"
#include "ui/grid/GridCommands.h"
#include "ui/grid/GridSelection.h"
#include "ui/frames/NewRecords.h"
#include "protocol/OptionDefaults.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace zq::files;
using zq::win::LPARAM;
using zq::win::LRESULT;
using zq::win::UINT;
using zq::win::WPARAM;

namespace {

enum : int {
    IdFileFind = 11016,
    IdFileText = 10706,
    IdFileIgnoreTree = 11015,
    IdFileGrid = 10001,
};

// The numbers are those that CFileChildView and CFileMain use for the same commands, so a menu
// entry works in whichever of these panes handles it.
enum : UINT {
    CmdFileAddExisting = 33062,
    CmdFileOpenCurrent = 38530,
    CmdFileExport = 38531,
};

// Looked up at each use and possibly null, so the callers test the result before they work with
// it.
CDynDatabase* FileViewFacade() { return State().facade; }
s_DynServices* FileViewServices() { return State().services; }

} // namespace

// The stream is given m_listed and the grid, so the rows it delivers and those UpdateRow puts in
// end up in the same list.
CTabFile3View::CTabFile3View(QWidget* parent)
    : CRelFormView(parent)
    , m_grid(new CExtGrid(this))
    , m_stream(std::make_unique<zq::frames::CListedRowsStream<s_FileListItem>>(m_listed, *m_grid))
{
    zq::win::setCtrlId(m_grid, IdFileGrid);
    SetListGrid(m_grid);
    // Files dropped from the desktop are stored into the current directory.
    m_grid->viewport()->setAcceptDrops(true);
    BuildControls();
}

CTabFile3View::~CTabFile3View() = default;

void CTabFile3View::BuildControls()
{
    auto* find = new QPushButton(QStringLiteral("&Find"), this);
    zq::win::setCtrlId(find, IdFileFind);
    m_text = new QLineEdit(this);
    zq::win::setCtrlId(m_text, IdFileText);
    m_ignoreTree = new QCheckBox(QStringLiteral("&ignore tree selection"), this);
    zq::win::setCtrlId(m_ignoreTree, IdFileIgnoreTree);

    auto* top = new QHBoxLayout;
    top->addWidget(find);
    top->addWidget(m_text, 1);
    top->addWidget(m_ignoreTree);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);

    connect(find, &QPushButton::clicked, this, [this] { SearchFilterName(); });
    connect(m_text, &QLineEdit::returnPressed, this, [this] { SearchFilterName(); });
}

// The tree is looked up first because the listing at the end asks it for the folder. The grid gets
// its columns before the saved layout is applied to them, and the view is registered for changes
// before the first rows are read.
void CTabFile3View::OnInitialUpdate()
{
    // The view sits some levels below the frame, inside the splitter. Without such a frame m_tree
    // stays null and the view works as if no folder were selected.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CDir4Frame*>(w)) {
            m_tree = qobject_cast<CTabDir4View*>(frame->TreePane());
            break;
        }
    }
    s_DynServices* s = FileViewServices();
    InitFileGrid(*m_grid, s);
    m_rowLimit = zq::dyn::GridMax(s);
    LoadFileGridLayout(*m_grid, s, this, FileManagerListID);
    if (s && s->RegisterChangeWindow)
        s->RegisterChangeWindow(this);
    OnDirChange();
}

std::int64_t CTabFile3View::GetParentRecord()
{
    // 0 stands for "no folder": the list then holds search results or single rows, and new records
    // get no folder link.
    return m_tree ? m_tree->GetSelectedRecord() : 0;
}

// ---- rows ----------------------------------------------------------------------------

int CTabFile3View::ListRows(zq::frames::ListedRowsQuery query, bool withLink, bool keepIfNone)
{
    CDynDatabase* facade = FileViewFacade();
    CDAOTabFile3* files = State().files;
    // -1 means that nothing could be started, 0 that nothing was found. SearchFilterName relies on
    // the difference: it stays silent on the first and reports the second.
    if (!facade || !files)
        return -1;
    CExtWaitCursor wait;
    // Shared ownership, because the stream may go on reading rows after this method has returned.
    // For the same reason the hooks capture pointers and flags by value and nothing local by
    // reference.
    auto hooks = std::make_shared<zq::frames::ListedRowsHooks<s_FileListItem>>();
    hooks->keyOf = [](const s_FileListItem& item) { return item.file.ID; };
    // The registration may be missing from an item; the file row then supplies the record id.
    // ExportToDirectory uses the same rule, so both name the same record.
    hooks->rIDOf = [](const s_FileListItem& item) {
        return item.registration.ID != 0 ? item.registration.ID : item.file.REG_ID;
    };
    // withLink must agree with the select list of the query: OnDirChange passes true to both
    // FileSelectList and ListRows, the name search false to both.
    hooks->read = [facade, files, withLink](CRecordsetU& rs, s_FileListItem& item) {
        ReadFileItem(*facade, *files, rs, withLink, item);
        return true;
    };
    hooks->fill = [this](CExtGrid&, int gridRow, const s_FileListItem& item) { FillRow(gridRow, item); };
    // A row listed again keeps the check mark the user gave it, since the database knows nothing
    // of it.
    hooks->carry = [](const s_FileListItem& listed, s_FileListItem& item) { item.checked = listed.checked; };
    hooks->carries = [](const s_FileListItem& item) { return item.checked != 0; };
    const int shown = m_stream->Start(facade->m_database, std::move(query), m_rowLimit, std::move(hooks), keepIfNone);
    if (shown > 0)
        m_grid->setFocus();
    return shown;
}

void CTabFile3View::FillRow(int gridRow, const s_FileListItem& item)
{
    FillFileRow(*m_grid, gridRow, item);
}

// Lists the content of the selected folder. With no folder selected it returns and leaves the rows
// alone; SearchFilterName needs this, as it clears the tree's selection after showing its results.
void CTabFile3View::OnDirChange()
{
    CDynDatabase* facade = FileViewFacade();
    CDAOTabFile3* files = State().files;
    const std::int64_t parent = GetParentRecord();
    if (!facade || !files || parent == 0)
        return;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 n, REGISTRATION r, OBJECT_RELATION2 rel WHERE n.REG_ID = r.ID "
                                       "AND rel.LINK_REG_ID = r.ID AND rel.REG_ID = ? AND rel.REL_INDEX = ?")
                            .arg(FileSelectList(*facade, *files, true), files->GetTableName());
    // The parameters are bound in the order of the question marks: first the folder on the REG_ID
    // side, then the relation. keepIfNone is false here and true in the name search: an empty
    // folder must not show the rows of the one before.
    ListRows({sql, {zq::db::QueryParam::Int64(parent), zq::db::QueryParam::Int64(FolderContentRelation)},
              QStringLiteral("CTabFile3View::OnDirChange")},
             true, false);
}

void CTabFile3View::SearchFilterName()
{
    CDynDatabase* facade = FileViewFacade();
    CDAOTabFile3* files = State().files;
    if (!facade || !files)
        return;
    // With no folder to limit it (none selected, an empty tree) Find searches every document.
    const std::int64_t node = zq::frames::SearchScopeOf(m_tree.data(), false).node;
    const bool allDocuments = node == 0 || m_ignoreTree->isChecked();
    // The typed text is bound: quotes are plain characters, while % and _
    // keep their meaning as wildcards of LIKE.
    const zq::db::QueryParam pattern = zq::db::QueryParam::Text(QLatin1Char('%') + m_text->text() + QLatin1Char('%'));
    QString sql;
    if (allDocuments) {
        sql = QStringLiteral("SELECT %1 FROM %2 n, REGISTRATION r WHERE n.REG_ID = r.ID AND n.NAME LIKE ?");
    } else {
        // The search before, should it still read the folder's rows, is replaced.
        m_stream->Stop();
        s_DynServices* s = FileViewServices();
        // Collects the records of the folder in CONNTMP, which the query below joins. If that
        // fails there is no search, as the join would run against a wrong set.
        if (!s || !s->FillRelTemp || !s->FillRelTemp(node, FolderContentRelation, 0, nullptr, nullptr))
            return;
        sql = QStringLiteral("SELECT %1 FROM %2 n, REGISTRATION r, CONNTMP t WHERE n.REG_ID = r.ID AND n.NAME LIKE ? "
                             "AND r.ID = t.ID");
    }
    // Both variants of the statement have the same two places, the select list and the table name,
    // so they are filled in once here.
    sql = sql.arg(FileSelectList(*facade, *files, false), files->GetTableName());
    const int shown = ListRows({sql, {pattern}, QStringLiteral("CTabFile3View::SearchFilterName"), !allDocuments},
                               false, true);
    if (shown < 0)
        return;
    if (shown == 0) {
        AppMessageBox(QStringLiteral("No records found"));
        return;
    }
    // Once the selection is cleared GetParentRecord gives 0. UpdateRow then no longer asks whether
    // a result lies in the folder, and Refresh reads the results again one by one instead of
    // listing the folder over them.
    if (m_tree && node != 0) {
        // The list no longer shows the folder's content; the bold node
        // serves the next search.
        m_tree->SelectRecord(0);
        m_tree->MarkRecord(node);
    }
}

// Reads one record again and brings its row in line. There puts or rewrites the row, Gone removes
// it, and Unread leaves it as it is and returns the failure to the caller. Without a facade, a
// files table or a valid id nothing is touched.
RecordRead CTabFile3View::UpdateRow(std::int64_t rID, bool add, bool select)
{
    CDynDatabase* facade = FileViewFacade();
    CDAOTabFile3* files = State().files;
    if (!facade || !files || rID <= 0)
        return {};
    s_FileListItem fresh;
    RecordRead read = LoadFileItem(*facade, *files, rID, fresh);
    const std::int64_t directory = GetParentRecord();
    // While a folder is selected, being in the list means being linked to it. A document that
    // exists but was taken out of the folder therefore counts as gone, and its row goes.
    if (read.state == RecordNow::There && directory != 0) {
        try {
            s_ObjectRelation2 link;
            if (!facade->m_tabObjectRelation2.Find(facade->m_database, directory, rID, FolderContentRelation, &link)
                || link.ID == 0)
                read.state = RecordNow::Gone;
        } catch (const CDBException& e) {
            // A link that could not be read proves nothing, so the row must not be removed for it.
            read = UnreadRecord(rID, e);
        }
    }
    if (read.state == RecordNow::Unread)
        return read;
    if (read.state == RecordNow::Gone) {
        m_listed.Remove(*m_grid, rID);
        return read;
    }
    // With a folder selected the link has just been confirmed, so the row belongs here even if it
    // was not listed yet. Without one, only `add` lets a new row in: after a search, a change to
    // an unlisted document adds nothing, while a document just stored appears.
    zq::frames::PutListedRow(
        m_listed, *m_grid, rID, std::move(fresh), directory != 0 || add, select,
        [](const s_FileListItem& listed, s_FileListItem& row) { row.checked = listed.checked; },
        [this](int gridRow, const s_FileListItem& row) { FillRow(gridRow, row); });
    return read;
}

void CTabFile3View::Refresh()
{
    // A folder is queried anew, which also brings in documents filed there meanwhile. Search
    // results have no folder to query, so each listed row is read again and none is added.
    if (GetParentRecord() != 0) {
        OnDirChange();
        return;
    }
    zq::frames::RefreshListedRows(m_listed, *m_grid, [this](std::int64_t rID) { return UpdateRow(rID, false, false); });
}

void CTabFile3View::HideSelection()
{
    zq::frames::HideListedSelection(*this, m_listed, *m_grid, m_tree.data());
}

const s_FileListItem* CTabFile3View::CurrentItem()
{
    // An empty grid or one without a current row gives no valid row, so the callers have to expect
    // null.
    const int row = m_grid->GetCurRow();
    if (!m_grid->Data().IsValidRow(row))
        return nullptr;
    return m_listed.Find(m_grid->Data().GetRow(row).rID);
}

// ---- commands --------------------------------------------------------------------------

void CTabFile3View::GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current)
{
    zq::grid::GetGridSelection(*m_grid, items, current, 0, 0);
}

int CTabFile3View::Find(int mode, const QString& text)
{
    return zq::grid::FindInGrid(*m_grid, mode, text) ? 1 : 0;
}

// The link that files a new record in the selected folder. With no folder the array is empty, and
// the record is stored without such a link.
CObjectRelation2Array CTabFile3View::Templates()
{
    const std::int64_t directory = GetParentRecord();
    return directory != 0 ? LinkTemplates(directory, FolderContentRelation) : CObjectRelation2Array {};
}

bool CTabFile3View::AddEnabled(bool folder)
{
    CDynDatabase* facade = FileViewFacade();
    const std::int64_t directory = GetParentRecord();
    // Without a folder no link is made, so there is no pair to be allowed.
    if (directory == 0)
        return true;
    s_Registration reg;
    // A folder that cannot be resolved disables the command, because its object type is needed for
    // the test below.
    if (!facade || facade->rID2RElem(directory, reg, true) != 1 || reg.ID == 0)
        return false;
    // The pair is tested in the direction of the link the command creates:
    // the directory on the REG_ID side, the new record on the LINK_REG_ID side.
    try {
        const int newType = folder ? FolderObjectType : FileObjectType;
        return facade->m_tabObjectRelationAllow.Exists(facade->m_database, reg.OID, reg.OTYPE, FolderContentRelation,
                                                       daoJFILE3, newType);
    } catch (const CDBException&) {
        return false;  // logged by the table object
    }
}

bool CTabFile3View::ViewFileEnabled()
{
    std::vector<zq::grid::s_GridSelItem> items;
    int current = -1;
    GetSelection(items, current);
    const s_FileListItem* item = CurrentItem();
    // Exactly one row must be selected and the current one must be a document, not a folder. True
    // therefore also means that CurrentItem() is not null, which onCommand relies on.
    return items.size() == 1 && item && item->registration.OTYPE == FileObjectType;
}

// Takes the id of the file row, not the record id, and opens the document read-only; editing is
// offered by the record window.
void CTabFile3View::ViewFile(std::int64_t fileID)
{
    CDynDatabase* facade = FileViewFacade();
    CDAOTabFile3* files = State().files;
    if (!facade || !files || fileID <= 0)
        return;
    Open(facade->m_database, *files, fileID, ModuleContext().tempDir, true);
}

void CTabFile3View::StoreFiles()
{
    const FilesContext context = ModuleContext();
    if (!context.files)
        return;
    ListAdded(AddPickedFiles(context, Templates(), this));
}

// Entries without a record id are passed over. UpdateRow still checks the folder link if a folder
// is selected, so only what was really filed there is shown.
void CTabFile3View::ListAdded(const std::vector<FileEntry>& entries)
{
    // Documents made here are listed at once, whatever the list showed.
    for (const FileEntry& entry : entries)
        if (entry.rID > 0)
            UpdateRow(entry.rID, true, true);
}

void CTabFile3View::NewFolder()
{
    const FilesContext context = ModuleContext();
    s_DynServices* s = FileViewServices();
    if (!context.files || !context.facade || !s)
        return;
    s_File3 row;
    // On success the record id is read from row.REG_ID, which the steps below use; otherwise
    // nothing is listed or opened.
    if (!Add(context, row, FolderObjectType, Templates(), this))
        return;
    // The caches come first, so that the new record can be resolved when its row is read. It is
    // marked as new before its window opens, so that the mark is already there for the window.
    context.facade->m_updater.RefreshBlocking(context.facade->m_database);
    UpdateRow(row.REG_ID, true, true);
    zq::frames::MarkNewRecord(row.REG_ID);
    s->OpenRecord(row.REG_ID);
}

// Files an existing record in the selected folder. The right to change the folder is tested before
// the picker, so that nobody chooses a record in vain, and again after it, as the answer may have
// changed while the picker was open.
void CTabFile3View::AddExisting()
{
    CDynDatabase* facade = FileViewFacade();
    s_DynServices* s = FileViewServices();
    const std::int64_t directory = GetParentRecord();
    if (!facade || !s || !s->SelectRelRecord || directory == 0)
        return;
    s_Registration reg;
    // A folder that could not be read may well be there: said as such.
    if (const RecordRead read = ReadRegistrationOf(*facade, directory, reg, false); read.state != RecordNow::There) {
        if (read.state == RecordNow::Unread)
            AppMessageBox(read.failure);
        else
            zq::frames::SayRecordGone(directory);
        return;
    }
    if (const auto right = facade->CheckRecordChange(zq::facade::RecordChange::Data, reg);
        right != zq::facade::RecordRight::Allowed) {
        AppMessageBox(zq::facade::RefusalText(right) + QStringLiteral(" No record is added to it."));
        return;
    }
    std::int64_t chosen = 0;
    // The second test covers a picker that was closed without a choice.
    if (!s->SelectRelRecord(&chosen, FolderContentRelation, directory, 0, 1, nullptr, 0) || chosen <= 0)
        return;
    // The chosen record's links change too; the folder is asked again after the picker.
    if (!MayChangeRecordNow(*facade, chosen) || !MayChangeRecordNow(*facade, directory))
        return;
    CExtDatabase& db = facade->m_database;
    try {
        s_ObjectRelation2 link;
        // If the record is already in this folder, Find fills in the existing link and Add
        // receives it with its ID. Otherwise `link` is still blank, which is why the three fields
        // are set in either case.
        facade->m_tabObjectRelation2.Find(db, directory, chosen, FolderContentRelation, &link);
        link.REG_ID = directory;
        link.LINK_REG_ID = chosen;
        link.REL_INDEX = FolderContentRelation;
        // Lives inside the try, so a failing Add leaves the scope without a commit before the
        // error is logged and shown.
        zq::db::TransactionScope transaction(db);
        facade->m_tabObjectRelation2.Add(db, &link);
        transaction.Commit();
    } catch (const CDBException& e) {
        ModuleLog().LogSource(QStringLiteral("CTabFile3View::AddExisting"), LogLevel::Error, u"%s", e.m_strError);
        e.ReportError();
        return;
    }
    // Caches first, then the notice to the others, then the row here: UpdateRow looks the link up,
    // so it has to come after the commit.
    facade->m_updater.RefreshBlocking(db);
    s->NotifyRecordChanged(chosen, this);
    UpdateRow(chosen, true, true);
}

void CTabFile3View::DeleteSelected()
{
    s_DynServices* s = FileViewServices();
    ZqIDList rIDs;
    if (!s || !s->RID_DeleteRel || !GetSelectedRIDs(rIDs))
        return;
    // The callback travels as void*, so the compiler does not check its signature: whoever changes
    // FileUnlinkCallback must keep it in step with what RID_DeleteRel calls.
    s->RID_DeleteRel(&rIDs, GetParentRecord(), 1, 1, reinterpret_cast<void*>(&FileUnlinkCallback), nullptr);
    // The list went in by pointer, so it is tested again after the call; if it comes back empty,
    // no notice is sent.
    if (!rIDs.IsEmpty() && s->NotifyRecordsChanged)
        s->NotifyRecordsChanged(&rIDs, 1);
}

void CTabFile3View::ExportToDirectory()
{
    CDynDatabase* facade = FileViewFacade();
    CDAOTabFile3* files = State().files;
    const s_FileListItem* item = CurrentItem();
    if (!facade || !files || !item || item->file.ID <= 0)
        return;
    // One document is exported, the current row's: marks on other rows would
    // let the user think they are exported too.
    std::vector<zq::grid::s_GridSelItem> marked;
    int current = -1;
    zq::grid::GetGridSelection(*m_grid, marked, current, 0, -1);
    const std::int64_t rID = item->registration.ID != 0 ? item->registration.ID : item->file.REG_ID;
    // A mark on the current row alone raises no question. With record 7 current and 7 and 9
    // marked, 9 differs and the user is asked; with only 7 marked the export starts at once.
    const bool othersMarked = std::any_of(marked.begin(), marked.end(),
                                          [rID](const zq::grid::s_GridSelItem& m) { return m.rowRID != rID; });
    if (othersMarked
        && AppMessageBox(QStringLiteral("Only the current row's document is exported: '%1'. The other marked "
                                        "documents are not exported.")
                             .arg(item->file.NAME),
                         MB_OKCANCEL | MB_ICONINFORMATION)
               != IDOK)
        return;
    zq::files::ExportToDirectory(facade->m_database, *files, item->file.ID, rID, ModuleContext().WorkDir(), this);
}

bool CTabFile3View::onCommandState(UINT id, zq::win::CmdState& state)
{
    switch (id) {
    case CmdFileAddExisting:
        // Unlike storing a file, this command does nothing but make a link, so it needs a folder.
        state.enabled = GetParentRecord() != 0;
        return true;
    case StoreFilesCommandID:
        state.enabled = AddEnabled(false);
        return true;
    case NewFolderCommandID:
        state.enabled = AddEnabled(true);
        return true;
    case ViewFileCommandID:
        state.enabled = ViewFileEnabled();
        return true;
    case CmdFileOpenCurrent:
    case CmdFileExport:
        // They act on the current row.
        state.enabled = GetSelectedCount() > 0;
        return true;
    case zq::frames::CmdHideSelection:
    case zq::frames::CmdNew:
    case zq::frames::CmdRefresh:
    case zq::frames::CmdDelete:
    case zq::frames::CmdSaveLayout:
        state.enabled = true;
        return true;
    default:
        return CRelFormView::onCommandState(id, state);
    }
}

bool CTabFile3View::onCommand(UINT id)
{
    switch (id) {
    // Arrives when the selection in the tree changes; the new folder is then listed.
    case zq::frames::CmdSelectionChanged:
        OnDirChange();
        return true;
    case IdFileFind:
        SearchFilterName();
        return true;
    case zq::frames::CmdNew:
        // The list's menu, as the menu key shows it: what needs a row is
        // disabled while none is current.
        ShowMenu(QPoint(-1, -1));
        return true;
    case zq::frames::CmdRefresh:
        Refresh();
        return true;
    case zq::frames::CmdDelete:
        DeleteSelected();
        return true;
    case CmdFileAddExisting:
        AddExisting();
        return true;
    case zq::frames::CmdHideSelection:
        HideSelection();
        return true;
    case zq::frames::CmdSaveLayout:
        SaveFileGridLayout(*m_grid, FileViewServices(), this, FileManagerListID);
        return false;  // the frame saves its own layout too
    case StoreFilesCommandID:
        // The state is tested again, because a command can arrive without its state having been
        // asked for just before.
        if (AddEnabled(false))
            StoreFiles();
        return true;
    case NewFolderCommandID:
        if (AddEnabled(true))
            NewFolder();
        return true;
    case ViewFileCommandID:
        if (ViewFileEnabled())
            ViewFile(CurrentItem()->file.ID);
        return true;
    case CmdFileOpenCurrent:
        if (const s_FileListItem* item = CurrentItem())
            ViewFile(item->file.ID);
        return true;
    case CmdFileExport:
        ExportToDirectory();
        return true;
    default:
        return CRelFormView::onCommand(id);
    }
}

// ---- messages ----------------------------------------------------------------------------

zq::win::LRESULT CTabFile3View::OnCellChanged(zq::grid::s_GridCellChange& change)
{
    // The row may have gone by the time the message is handled.
    if (!m_grid->Data().IsValidRow(change.row))
        return 0;
    const std::int64_t rID = m_grid->Data().GetRow(change.row).rID;
    s_FileListItem* item = m_listed.Find(rID);
    s_DynServices* s = FileViewServices();
    switch (change.column) {
    // The member pointer tells TakeRowMark which field of the item holds the mark. Since it lives
    // in m_listed, the mark survives when the row is filled again.
    case FileColCheck:
        return TakeRowMark(*m_grid, change, item, &s_FileListItem::checked,
                           [this](int row, const s_FileListItem& listed) { FillRow(row, listed); });
    case FileColSecurity:
        if (s)
            s->NotifyRecordChanged(rID, this);
        return 1;
    case FileColName:
        // Names are changed in the record window.
        if (s)
            s->OpenRecord(rID);
        return 0;
    default:
        return 0;
    }
}

void CTabFile3View::OnRecordChanged(const s_RecordChange& change)
{
    const std::int64_t rID = change.registration.ID;
    // A notice about another table is ignored unless its record is listed here. Either type field
    // may name the files table, so both are looked at.
    if (change.objectType.OID != daoJFILE3 && change.registration.OID != daoJFILE3 && !m_listed.Find(rID))
        return;
    // Neither added nor selected on request, but with a folder selected UpdateRow still adds a
    // record that is now linked to it, so documents filed from other windows show up.
    UpdateRow(rID, false, false);
}

void CTabFile3View::ShowMenu(const QPoint& globalPos)
{
    ShowFileFunctionMenu(this, *m_grid, globalPos);
}

bool CTabFile3View::OnContextMenu(const QPoint& globalPos)
{
    ShowMenu(globalPos);
    return true;
}

// Handles files dragged in from the desktop; other drags go on to the base class. Enter and move
// must both be accepted, or the drop is not delivered.
bool CTabFile3View::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!HasDroppedFiles(drag->mimeData()))
            break;
        // Always a copy: after a move the program the files came from may delete its originals.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!HasDroppedFiles(drop->mimeData()))
            break;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        const FilesContext context = ModuleContext();
        // Uses the same templates as the file picker, so dropped files are filed in the selected
        // folder too. The drop counts as handled even if nothing can be stored.
        if (context.files)
            ListAdded(AddDroppedFiles(context, drop->mimeData(), Templates(), this));
        return true;
    }
    default:
        break;
    }
    return CRelFormView::eventFilter(watched, event);
}

LRESULT CTabFile3View::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case zq::win::WM_GRID_BEGINDRAG:
        // The folder and its relation go with the dragged records, so that the target can tell
        // which link they come from.
        return DragViewSelection(*this, *m_grid, wParam, GetParentRecord(), daoJFILE3, FolderContentRelation, 0, 1)
            ? 1
            : 0;
    case zq::win::WM_VIEW_QUERY:
        return AnswerViewQuery(wParam, lParam, {GetParentRecord(), FolderContentRelation, daoJFILE3}, *this);
    // Ends here without reaching the base class: moving to another row has no further effect in
    // this list.
    case zq::win::WM_GRID_ROWCHANGE:
        return 0;
    default:
        return CRelFormView::windowProc(msg, wParam, lParam);
    }
}
