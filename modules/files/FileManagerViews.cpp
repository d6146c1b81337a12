// The file manager's views with their classes.
#include "modules/files/FileManagerViews.h"

#include "modules/files/CTabFile3Frame.h"
#include "modules/files/CTabFile3View.h"
#include "modules/files/FilesTables.h"

#include "protocol/DynMessageTables.h"

namespace zq::files {

// Answers the host's request for one of the file manager's two views by looking its ID up in a
// fixed table and handing the matching row to AddView. A true result tells OnDynMessage to stop;
// it is returned for a known ID even when services or AddView is missing.
bool AnswerFileManagerViewRequest(s_DynServices* services, const s_DynMessage* message)
{
    if (!message || message->type != DYNMSG_VIEW)
        return false;
    // Static, so the row whose address goes to AddView stays valid after this function returns.
    static const s_DynView views[] = {
        zq::dyn::ViewRow(FileManagerFrameID, u"File manager", 0, &CTabFile3Frame::staticMetaObject, nullptr,
                         DYNVIEW_MANAGER | DYNVIEW_WINDOW),
        zq::dyn::ViewRow(FileManagerListID, u"File manager", FileManagerMenu, &CTabFile3View::staticMetaObject, nullptr,
                         DYNVIEW_MANAGER | DYNVIEW_WINDOW),
    };
    for (const s_DynView& v : views) {
        if (v.id == message->key.id) {
            if (services && services->AddView)
                services->AddView(&v);
            return true;
        }
    }
    return false;
}

} // namespace zq::files
