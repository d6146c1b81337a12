// The view and command tables of zqDocs.
#include "modules/files/FilesTables.h"

#include "protocol/DynMessageTables.h"

// File record editor and related-files pane.
#include "modules/files/CFileChildView.h"
#include "modules/files/CFileMain.h"

#include <cstddef>
#include <iterator>

namespace zq::files {

namespace {

// A command routed to the active view (flags 0), without a picture.
constexpr s_DynFunction CommandRow(std::int32_t id, const char16_t* name)
{
    s_DynFunction f {};
    f.id = id;
    for (std::size_t i = 0; name[i] != 0 && i + 1 < std::size(f.name); ++i)
        f.name[i] = name[i];
    f.image = -1;
    return f;
}

} // namespace

// The windows of the file manager, the file record and the related files
// come with their view classes; every view is made from its class.
const s_DynView FilesViews[] = {
    zq::dyn::ViewRow(FileManagerFrameID, u"File manager", 0, nullptr, nullptr, DYNVIEW_MANAGER | DYNVIEW_WINDOW),
    zq::dyn::ViewRow(FileManagerListID, u"File manager", FileManagerMenu, nullptr, nullptr, DYNVIEW_MANAGER | DYNVIEW_WINDOW),
    zq::dyn::ViewRow(FileRecordID, u"File", FileRecordMenu, &CFileMain::staticMetaObject, nullptr, DYNVIEW_RECORD),
    zq::dyn::ViewRow(RelatedFilesID, u"Files", 0, &CFileChildView::staticMetaObject, nullptr, DYNVIEW_CHILD | DYNVIEW_WINDOW),
    zq::dyn::ViewRow(0, u"", 0, nullptr, nullptr, 0),
};

const s_DynFunction FilesFunctions[] = {
    zq::dyn::ViewFunctionRow(FileManagerFrameID, u"&File manager", 15),
    CommandRow(StoreFilesCommandID, u"&File"),
    CommandRow(NewFolderCommandID, u"&Directory"),
    CommandRow(ViewFileCommandID, u"&View file"),
    s_DynFunction {},
};

namespace {

constexpr s_DynMenuItem RecordItems[] = {
    {11101, u"&View (read only)"}, {11103, u"Edit"}, {38531, u"&Export to directory"}, {0, nullptr}};
constexpr s_DynMenuItem ManagerItems[] = {{33074, u"&Hide"}, {38531, u"&Export to directory"}, {0, nullptr}};
constexpr s_DynMenuPopup RecordPopups[] = {{u"E&xtras", RecordItems}, {nullptr, nullptr}};
constexpr s_DynMenuPopup ManagerPopups[] = {{u"E&xtras", ManagerItems}, {nullptr, nullptr}};
constexpr s_DynMenuResource Menus[] = {{FileRecordMenu, RecordPopups}, {FileManagerMenu, ManagerPopups}, {0, nullptr}};

} // namespace

const s_DynMenuResource* FindViewMenu(std::int32_t menuID)
{
    return zq::dyn::FindMenuIn(Menus, menuID);
}

} // namespace zq::files
