// The object type picture of a listed row.
#include "ui/frames/ListedRegistration.h"

#include "ui/frames/FrameData.h"

namespace zq::frames {

int ObjectTypeIconOf(const s_Registration& registration)
{
    IFrameData* data = FrameData();
    return data ? data->ObjectTypeIcon(registration.OID, registration.OTYPE) : 0;
}

} // namespace zq::frames
