// "&Export to directory": a stored document saved as a file the user
// chooses, restored to its original bytes.
#pragma once

#include <QString>

#include <cstdint>

class CDAOTabFile3;
class CExtDatabase;
class QWidget;

namespace zq::files {

// Asks for the target in a save-file dialog (named "ExportPicker", the
// document's name proposed) and writes the document there. A document whose
// row is gone is said gone, as its record `rID` (zq::frames::SayRecordGone),
// and nothing is written; a failed transfer shows its message and leaves no
// file behind. The path written, empty when nothing was.
QString ExportToDirectory(CExtDatabase& db, CDAOTabFile3& files, std::int64_t fileID, std::int64_t rID,
                          const QString& workDir, QWidget* window);

} // namespace zq::files
