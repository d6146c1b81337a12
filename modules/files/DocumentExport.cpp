// Saving a stored document into a file of the user's choice.
#include "modules/files/DocumentExport.h"

#include "moduletables/CDAOTabFile3.h"

#include "core/FileHelpers.h"
#include "core/db/CDBBinary.h"
#include "platform/qtlayer/FileDialogStart.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/RecordGoneMessage.h"

#include <QFileDialog>

namespace zq::files {

namespace {

// Both checks in ExportToDirectory come through here, and each one reads `row` anew. An ID of zero
// or below is refused without a database read, and a row counts only when the ID read back equals
// the one asked for. On false the user has already been told, with `rID` rather than `fileID`, so
// the caller just returns.
bool DocumentExists(CExtDatabase& db, CDAOTabFile3& files, std::int64_t fileID, std::int64_t rID, s_File3& row)
{
    if (fileID > 0 && files.DirectAccess(db, fileID, row) && row.ID == fileID)
        return true;
    zq::frames::SayRecordGone(rID);
    return false;
}

} // namespace

QString ExportToDirectory(CExtDatabase& db, CDAOTabFile3& files, std::int64_t fileID, std::int64_t rID,
                          const QString& workDir, QWidget* window)
{
    s_File3 row;
    if (!DocumentExists(db, files, fileID, rID, row))
        return {};
    // Passes false where ExtractedPath passes true, so the proposed name is not held to ASCII.
    QFileDialog dialog(window, QString(), zq::win::FileDialogStartFile(MakeSafeFileName(row.NAME, QLatin1Char('_'), false)),
                       QStringLiteral("All Files (*)"));
    dialog.setObjectName(QStringLiteral("ExportPicker"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().constFirst();
    zq::win::RememberFileDialogChoice(path);
    CExtWaitCursor wait;
    // The row may have gone while the dialog was open.
    if (!DocumentExists(db, files, fileID, rID, row))
        return {};
    CDBBinary binary(&db, files.GetTableName(), QStringLiteral("DATA"), 1, workDir);
    // SaveBinary reports success as 0; any other result becomes the empty path that means nothing
    // was written.
    return binary.SaveBinary(fileID, path, true) == 0 ? path : QString();
}

} // namespace zq::files
