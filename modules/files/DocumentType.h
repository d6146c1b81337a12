// What the desktop says about a kind of document: its type name and icon,
// looked up by the name's extension in the desktop's MIME data. Without
// desktop data (no MIME entry, no icon theme, as offscreen) the module's own
// document and folder pictures stand in.
#pragma once

#include <QIcon>
#include <QString>

namespace zq::files {

// The module's pictures in the host's icon strips.
inline constexpr int DocumentPicture = 15;
inline constexpr int FolderPicture = 35;

struct s_DocumentType {
    QString name;  // the type name; empty when the desktop knows none
    QIcon icon;    // never null when the host's icon strip is loaded
};

// The type of a document whose name ends with ".<extension>"; for a folder
// " Directory" (with its leading blank) and the folder icon.
s_DocumentType DocumentTypeOf(const QString& extension, bool folder);

} // namespace zq::files
