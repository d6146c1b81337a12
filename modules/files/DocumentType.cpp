// Type names and icons of documents from the desktop's MIME data.
#include "modules/files/DocumentType.h"

#include "platform/qtlayer/ImageList.h"
#include "ui/frames/FrameServices.h"

#include <QFileIconProvider>
#include <QMimeDatabase>

namespace zq::files {

namespace {

QIcon ModulePicture(int index)
{
    const zq::win::ImageList* images = zq::frames::SmallIcons();
    return images ? images->icon(index) : QIcon();
}

} // namespace

s_DocumentType DocumentTypeOf(const QString& extension, bool folder)
{
    s_DocumentType type;
    if (folder) {
        type.name = QStringLiteral(" Directory");
        type.icon = QFileIconProvider().icon(QFileIconProvider::Folder);
        if (type.icon.isNull() || type.icon.availableSizes().isEmpty())
            type.icon = ModulePicture(FolderPicture);
        return type;
    }
    // The name is made up: only its extension matters, nothing is read.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(QStringLiteral("tmp.") + extension,
                                                           QMimeDatabase::MatchExtension);
    if (mime.isValid() && !mime.isDefault())
        type.name = mime.comment();
    if (mime.isValid())
        type.icon = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
    if (type.icon.isNull() || type.icon.availableSizes().isEmpty())
        type.icon = ModulePicture(DocumentPicture);
    return type;
}

} // namespace zq::files
