// Opening a stored document: it is extracted into a folder of its own below
// the temporary folder and shown with the program the desktop associates
// with it. The copy stays there (an edited copy is stored back later).
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class CDAOTabFile3;
class CExtDatabase;

namespace zq::files {

// Shows the file at `path`; FALSE when no program would take it.
using DocumentOpener = std::function<bool(const QString& path)>;
// Replaces the opener (tests); an empty one restores the desktop's
// (QDesktopServices, with the file's URL: no shell, no command line).
void SetDocumentOpener(DocumentOpener opener);

// Where document `fileID` named `name` is extracted: "<tempDir>/<ID>/" and
// the name made safe (MakeSafeFileName with '_', ASCII only).
QString ExtractedPath(const QString& tempDir, std::int64_t fileID, const QString& name);

// Extracts the document and opens it, read-only (no write permission) when
// asked. A copy there that differs from the stored document (it was edited)
// is replaced only when the user agrees; otherwise that copy is opened.
// 1 when the opener took the file; 0 when there is no such document, no
// temporary folder ("Temporary directory is not set"), the extraction failed
// (its message was shown) or no program takes the file (a message says
// where the copy is).
int Open(CExtDatabase& db, CDAOTabFile3& files, std::int64_t fileID, const QString& tempDir, bool readOnly);

} // namespace zq::files
