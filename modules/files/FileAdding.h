// Adding documents and folders, as both lists of the module do it (the file
// manager and the related-files pane call these): a folder is a document row
// without content; files picked in the "&File" dialog or dropped on a list
// are stored one by one behind the "Pending operation" dialog, with a
// warning for content already stored and a question after each failure.
// Each new record is linked by the link templates the calling list makes.
#pragma once

#include "modules/files/FilesContext.h"

#include "catalogue/CDAOTabObjectRelation2.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QMimeData;
class QWidget;
struct s_File3;

namespace zq::files {

// One file to store and, once stored, the rID of its record.
struct FileEntry {
    QString path;
    std::int64_t rID = 0;
};

// The link that files the new records under `parentRID` (0: none):
// relation 10105 puts the parent (a folder, or any record used as a folder
// root) on the REG_ID side, relation 10101 attaches the new record to the
// parent, which goes on the LINK_REG_ID side. The side left 0 receives the
// new record's rID.
CObjectRelation2Array LinkTemplates(std::int64_t parentRID, std::int64_t relIndex);

// Add and AddFiles first ask the records the templates file under, as the
// database holds them now: a refusal is shown (a record gone as every
// window says it, zq::frames::SayRecordGone) and nothing is stored.

// Creates one JFILE3 record without content (a folder: object type 2) and
// its links in one transaction. 1, or 0 after a refusal or an error, which
// is rolled back, logged with the source "CTabFile3View::Add", and shown;
// `row` then keeps its IDs.
int Add(const FilesContext& context, s_File3& row, int objectType, const CObjectRelation2Array& templates,
        QWidget* window);

// Stores the files in order, one transaction per file, each linked by the
// templates; a stored file's entry receives its rID, the caches are
// refreshed and its change is announced (and it is opened with `open`).
// The "Pending operation" window shows each name and is polled for Cancel
// between files. A file whose content is stored already (same CRC and size)
// is stored again only when the warning is answered with OK; after a failure
// only OK goes on with the next file. A name with characters the NAME
// column cannot hold is stored with '_' in their place, and the window says so.
void AddFiles(const FilesContext& context, std::vector<FileEntry>& entries, const CObjectRelation2Array& templates,
              QWidget* window, bool open);

// What the "Pending operation" window shows for a file: its name, and when
// the name had to change, the name it is stored under.
QString ProgressText(const QString& name, const QString& storedName);

// The "&File" command of both lists: files picked in the open-file dialog
// (several at once; it starts where the program's file dialogs start,
// zq::win::FileDialogStart) are stored with AddFiles, not opened. The entries
// stored, empty when cancelled.
std::vector<FileEntry> AddPickedFiles(const FilesContext& context, const CObjectRelation2Array& templates, QWidget* window);

// Dropped files: data of the type "text/uri-list" naming local files. The
// paths of the local regular files of at most 260 characters; the other
// URLs (another scheme, a folder, a longer path) are left out and, when
// asked, listed in `skipped`.
inline constexpr int MaxDroppedPathLength = 260;
bool HasDroppedFiles(const QMimeData* data);
QStringList DroppedFiles(const QMimeData* data, QStringList* skipped = nullptr);
// Stores the dropped local files with AddFiles (not opened); the skipped
// URLs are named in a message first.
std::vector<FileEntry> AddDroppedFiles(const FilesContext& context, const QMimeData* data,
                                       const CObjectRelation2Array& templates, QWidget* window);

} // namespace zq::files
