// The view and command tables of zqDocs.
#include "modules/files/FilesTables.h"

namespace zq::files {

namespace {

constexpr s_DynView View(std::int32_t id, const char16_t* name, std::int32_t menu, std::int32_t flags)
{
    s_DynView v {};
    v.id = id;
    for (int i = 0; name[i] && i < 127; ++i)
        v.name[i] = name[i];
    v.menuID = menu;
    v.flags = flags;
    return v;
}

constexpr s_DynFunction Function(std::int32_t id, std::int32_t flags, const char16_t* name, std::int32_t image)
{
    s_DynFunction f {};
    f.id = id;
    f.flags = flags;
    for (int i = 0; name[i] && i < 63; ++i)
        f.name[i] = name[i];
    f.image = image;
    return f;
}

} // namespace

// The windows of the file manager, the file record and the related files
// come with their view classes; every view is made from its class.
const s_DynView FilesViews[] = {
    View(FileManagerFrameID, u"File manager", 0, DYNVIEW_MANAGER | DYNVIEW_WINDOW),
    View(FileManagerListID, u"File manager", 6001, DYNVIEW_MANAGER | DYNVIEW_WINDOW),
    View(FileRecordID, u"File", 6000, DYNVIEW_RECORD),
    View(RelatedFilesID, u"Files", 0, DYNVIEW_CHILD | DYNVIEW_WINDOW),
    View(0, u"", 0, 0),
};

const s_DynFunction FilesFunctions[] = {
    Function(FileManagerFrameID, DYNFUNC_VIEW, u"&File manager", 15),
    Function(StoreFilesCommandID, 0, u"&File", -1),
    Function(NewFolderCommandID, 0, u"&Directory", -1),
    Function(ViewFileCommandID, 0, u"&View file", -1),
    Function(0, 0, u"", 0),
};

} // namespace zq::files
