// Adding documents and folders (see FileAdding.h).
#include "modules/files/FileAdding.h"

#include "modules/files/FilesTables.h"

#include "moduletables/CDAOTabFile3.h"

#include "dialogs/CPendingDlgThr.h"
#include "platform/qtlayer/FileDialogStart.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/MayChangeRecordNow.h"

#include "facade/CDynDatabase.h"

#include "protocol/DynProtocol.h"

#include "core/AnsiCodePage.h"
#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/CException.h"
#include "core/FileHelpers.h"
#include "core/db/CDBException.h"
#include "core/db/TransactionScope.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace zq::files {

namespace {

// Stores documents and folders as records and links them to a parent. Picked or dropped paths
// become entries that AddFiles passes one at a time to StoreOne, while Add makes a single record
// without content. Both ask MayFileUnderParents before writing, then write the row and its links
// in one transaction, so a record is not left without its links. The context's facade, files and
// log must be set, whereas services may be null.
CExtDatabase& Db(const FilesContext& context)
{
    return context.facade->m_database;
}

// The new record filed by each template, inside the caller's transaction.
void AddLinks(const FilesContext& context, const CObjectRelation2Array& templates, std::int64_t rID)
{
    // Each template is copied, so the caller's array keeps its 0 side and serves the next file
    // too. A template {REG_ID 500, LINK_REG_ID 0} with rID 812 is stored as 500 to 812.
    for (s_ObjectRelation2 link : templates) {
        if (link.REG_ID == 0)
            link.REG_ID = rID;
        if (link.LINK_REG_ID == 0)
            link.LINK_REG_ID = rID;
        context.facade->m_tabObjectRelation2.Add(Db(context), &link);
    }
}

// A link is the data of the record it starts from (its REG_ID side). Filing
// a new record into a folder (10105, the folder on that side) changes the
// folder: the user must be allowed to change it. Attaching it to a record
// (10101, the new record on that side) is the new record's own link, the
// user's: the record only has to exist and not be marked deleted, as the
// database's link rule (the data right on either record) has it. A refusal
// is shown; a record gone is said as every window says it.
bool MayFileUnderParents(const FilesContext& context, const CObjectRelation2Array& templates)
{
    CDynDatabase& facade = *context.facade;
    for (const s_ObjectRelation2& link : templates) {
        const bool fromParent = link.REG_ID != 0;
        const std::int64_t parent = fromParent ? link.REG_ID : link.LINK_REG_ID;
        if (!(fromParent ? MayChangeRecordNow(facade, parent) : MayFileNewRecordUnder(facade, parent)))
            return false;
    }
    // Without templates the loop does not run and the answer is yes: a record filed under nothing
    // needs no parent's permission.
    return true;
}

std::int64_t ActualLanguage(const FilesContext& context)
{
    return context.services ? context.services->GetActualLanguage() : 0;
}

// Stores one file and files it; a failure leaves nothing and comes back as
// the text of the question. Empty on success.
QString StoreOne(const FilesContext& context, FileEntry& entry, const QString& storedName,
                 const CObjectRelation2Array& templates)
{
    CExtDatabase& db = Db(context);
    s_File3 row;
    row.NAME = storedName;
    try {
        zq::db::TransactionScope transaction(db);
        context.files->Add(db, row, ActualLanguage(context), FileObjectType, entry.path, context.WorkDir(), context.log);
        // The links need the REG_ID that Add has just written into the row, so they come second. A
        // throw from either call skips the Commit.
        AddLinks(context, templates, row.REG_ID);
        transaction.Commit();
    } catch (const CDBException& e) {
        // The database handler stands before the one for its base class CException, which would
        // otherwise catch these errors first and lose the log entry.
        context.log->LogSource(QStringLiteral("CTabFile3View::AddFiles"), LogLevel::Error, u"%s", e.m_strError);
        return e.m_strError;
    } catch (const CException& e) {
        return e.GetMessage();
    }
    // Set after the commit, so an entry whose file was not stored keeps rID 0.
    entry.rID = row.REG_ID;
    return {};
}

std::vector<FileEntry> EntriesOf(const QStringList& paths)
{
    std::vector<FileEntry> entries;
    entries.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths)
        entries.push_back({path, 0});
    return entries;
}

} // namespace

QString ProgressText(const QString& name, const QString& storedName)
{
    if (storedName == name)
        return name;
    return QStringLiteral("%1\r\nstored as '%2': characters the name column cannot hold were replaced by '_'")
        .arg(name, storedName);
}

CObjectRelation2Array LinkTemplates(std::int64_t parentRID, std::int64_t relIndex)
{
    // For parent 500, FolderContentRelation gives {REG_ID 500, LINK_REG_ID 0}; any other relation
    // gives {0, 500}. AddLinks later fills the side left 0, and MayFileUnderParents reads from the
    // same side which check applies. Parent 0 gives an empty array, hence no link and no check.
    CObjectRelation2Array templates;
    if (parentRID == 0)
        return templates;
    s_ObjectRelation2 link;
    link.REL_INDEX = relIndex;
    if (relIndex == FolderContentRelation)
        link.REG_ID = parentRID;
    else
        link.LINK_REG_ID = parentRID;
    templates.push_back(link);
    return templates;
}

int Add(const FilesContext& context, s_File3& row, int objectType, const CObjectRelation2Array& templates,
        QWidget* window)
{
    (void)window;
    CExtWaitCursor wait;
    CExtDatabase& db = Db(context);
    if (!MayFileUnderParents(context, templates))
        return 0;
    // Add writes the new IDs into the row before the links are stored. If a later step throws,
    // this copy is put back, so the caller does not keep IDs of a record that was rolled back.
    const s_File3 given = row;
    try {
        zq::db::TransactionScope transaction(db);
        context.files->Add(db, row, ActualLanguage(context), objectType, QString(), QString(), context.log);
        AddLinks(context, templates, row.REG_ID);
        transaction.Commit();
        return 1;
    } catch (const CException& e) {
        row = given;
        const auto* dbError = dynamic_cast<const CDBException*>(&e);
        const QString text = dbError ? dbError->m_strError : e.GetMessage();
        context.log->LogSource(QStringLiteral("CTabFile3View::Add"), LogLevel::Error, u"%s", text);
        AppMessageBox(text, MB_ICONERROR);
        return 0;
    }
}

void AddFiles(const FilesContext& context, std::vector<FileEntry>& entries, const CObjectRelation2Array& templates,
              QWidget* window, bool open)
{
    (void)window;
    if (entries.empty())
        return;
    CExtWaitCursor wait;
    if (!MayFileUnderParents(context, templates))
        return;
    CExtDatabase& db = Db(context);
    CPendingDlgThr pending(3, 2, QStringLiteral("Adding files"));
    for (FileEntry& entry : entries) {
        // Cancel ends the run between two files. Those already stored stay, since each had its own
        // commit.
        if (pending.IsPressed(2))
            break;
        const QString name = FileNameFromPath(entry.path);
        const QString storedName = ReplaceNonAnsi(name, QLatin1Char('_'));
        pending.SetText(ProgressText(name, storedName));

        if (const std::int64_t existing = context.files->FindByCRC(db, entry.path)) {
            const QString shown = context.files->GetDisplayValue(db, existing, ActualLanguage(context), 0).GetText();
            const QString warning = QStringLiteral("%1\r\nWARNING: This file is already in database as '%2'\r\n"
                                                   " Continue importing this file ?")
                                        .arg(entry.path, shown);
            // Any answer but 1 passes over this one file and goes on with the next, unlike the
            // question after a failure, where it ends the whole run.
            if (pending.Wait(warning, 3) != 1)
                continue;
        }
        const QString error = StoreOne(context, entry, storedName, templates);
        if (!error.isEmpty()) {
            const QString question = entry.path + QStringLiteral("\r\nERROR: ") + error
                                     + QStringLiteral("\r\nContinue with next file ?");
            if (pending.Wait(question, 3) != 1)
                break;
            continue;
        }
        // The refresh comes before the notice and the opening, so that whoever reacts to them
        // finds the caches already brought up to date.
        context.facade->m_updater.RefreshBlocking(db);
        if (context.services) {
            context.services->NotifyRecordChanged(entry.rID, nullptr);
            if (open)
                context.services->OpenRecord(entry.rID);
        }
    }
    pending.Destroy();
}

std::vector<FileEntry> AddPickedFiles(const FilesContext& context, const CObjectRelation2Array& templates, QWidget* window)
{
    QFileDialog dialog(window, QString(), zq::win::FileDialogStart(), QStringLiteral("All Files (*)"));
    dialog.setObjectName(QStringLiteral("FilePicker"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return {};
    // Remembered before anything is stored, so the choice counts even when the parent refuses the
    // files or storing fails.
    zq::win::RememberFileDialogChoice(files.constFirst());
    std::vector<FileEntry> entries = EntriesOf(files);
    AddFiles(context, entries, templates, window, false);
    // All picked files come back, stored or not. An entry with rID 0 was refused, declined, failed
    // or not reached before the run ended.
    return entries;
}

bool HasDroppedFiles(const QMimeData* data)
{
    return !DroppedFiles(data).isEmpty();
}

QStringList DroppedFiles(const QMimeData* data, QStringList* skipped)
{
    QStringList paths;
    // A null pointer or data without URLs gives an empty list, which HasDroppedFiles turns into
    // false.
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        // A URL that is not local has an empty path here and so falls to the skipped ones. A path
        // of 260 characters still passes, one of 261 does not; isFile() turns away folders and
        // files that do not exist.
        if (!path.isEmpty() && path.size() <= MaxDroppedPathLength && QFileInfo(path).isFile())
            paths.append(path);
        else if (skipped)
            skipped->append(url.toDisplayString(QUrl::PreferLocalFile));
    }
    return paths;
}

std::vector<FileEntry> AddDroppedFiles(const FilesContext& context, const QMimeData* data,
                                       const CObjectRelation2Array& templates, QWidget* window)
{
    QStringList skipped;
    std::vector<FileEntry> entries = EntriesOf(DroppedFiles(data, &skipped));
    if (!skipped.isEmpty())
        AppMessageBox(QStringLiteral("Only local files can be stored. Skipped:\r\n") + skipped.join(QStringLiteral("\r\n")),
                      MB_ICONWARNING);
    // When all URLs were skipped the entries are empty, and AddFiles returns at once without a
    // permission check or a window.
    AddFiles(context, entries, templates, window, false);
    return entries;
}

} // namespace zq::files
