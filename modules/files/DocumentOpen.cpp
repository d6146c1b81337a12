// Extracting and opening stored documents (see DocumentOpen.h).
#include "modules/files/DocumentOpen.h"

#include "moduletables/CDAOTabFile3.h"

#include "ui/WindowHelpers.h"

#include "core/AppMessageBox.h"
#include "core/FileHelpers.h"
#include "core/FileUtil.h"
#include "core/db/CDBBinary.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace zq::files {

namespace {

// Holds the one opener shared by SetDocumentOpener and Open. It is built empty on the first call,
// and while it is empty Open falls back to OpenWithDesktop.
DocumentOpener& Opener()
{
    static DocumentOpener opener;
    return opener;
}

bool OpenWithDesktop(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// The document's own folder, made for this user alone; a folder of that
// name that is a link or belongs to someone else is not used.
bool MakeDocumentFolder(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    // mkdir creates a single level, so the parent must exist already; Open runs mkpath on the
    // temporary folder first.
    if (::mkdir(name.constData(), 0700) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    struct stat st {};
    // lstat does not follow links, so a link to a directory fails S_ISDIR here, where stat would
    // let it pass.
    return ::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// Whether an extracted copy no longer holds the stored bytes.
bool CopyWasChanged(const QString& path, const s_File3& row)
{
    struct stat st {};
    // With no copy there yet the answer is false, so Open extracts without asking.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // The size comparison is cheap and settles most edits; the file is read for its checksum only
    // when the sizes match.
    if (st.st_size != row.SIZE)
        return true;
    bool ok = false;
    const std::uint32_t crc = GetFileCRC32(path, &ok);
    // The stored CRC is decimal text: a checksum of 255 is compared as "255", not "ff".
    return ok && QString::number(crc) != row.CRC;
}

} // namespace

void SetDocumentOpener(DocumentOpener opener)
{
    Opener() = std::move(opener);
}

// The ID level keeps documents of the same name apart: 42 and "a.txt" below "/tmp/x" give
// "/tmp/x/42/a.txt".
QString ExtractedPath(const QString& tempDir, std::int64_t fileID, const QString& name)
{
    QString folder = tempDir;
    SetTrailingBackslash(folder, true);
    return folder + QString::number(fileID) + QLatin1Char('/') + MakeSafeFileName(name, QLatin1Char('_'), true);
}

int Open(CExtDatabase& db, CDAOTabFile3& files, std::int64_t fileID, const QString& tempDir, bool readOnly)
{
    s_File3 row;
    if (!files.DirectAccess(db, fileID, row))
        return 0;
    if (tempDir.isEmpty()) {
        AppMessageBox(QStringLiteral("Temporary directory is not set"));
        return 0;
    }
    const QString path = ExtractedPath(tempDir, fileID, row.NAME);
    // Cuts "/tmp/x/42/a.txt" back to "/tmp/x/42", which relies on the safe name holding no slash.
    const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
    QDir().mkpath(tempDir);
    if (!MakeDocumentFolder(folder)) {
        AppMessageBox(QStringLiteral("Cannot extract the document into the folder '%1'").arg(folder), MB_ICONERROR);
        return 0;
    }
    // Stays true for a missing or unchanged copy, so that one is written afresh on each opening;
    // answering No keeps the edited copy.
    bool extract = true;
    if (CopyWasChanged(path, row)) {
        const QString question = QStringLiteral("'%1' was changed since it was extracted.\r\n"
                                                "Replace it with the stored document ?").arg(path);
        extract = AppMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    if (extract) {
        CExtWaitCursor wait;
        CDBBinary binary(&db, files.GetTableName(), QStringLiteral("DATA"), 1, folder);
        if (binary.SaveBinary(fileID, path, true) != 0)
            return 0;
        // Runs only after an extraction, so a kept copy retains its permissions whatever
        // `readOnly` says.
        SetFileReadOnly(path, readOnly);
    }
    const DocumentOpener& opener = Opener();
    if (!(opener ? opener(path) : OpenWithDesktop(path))) {
        AppMessageBox(QStringLiteral("No program is associated with '%1'.\r\nThe document was saved as %2")
                          .arg(row.NAME, path));
        return 0;
    }
    return 1;
}

} // namespace zq::files
