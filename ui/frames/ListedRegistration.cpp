// The object type picture of a listed row.
#include "ui/frames/ListedRegistration.h"

#include "facade/CDynDatabase.h"

namespace zq::frames {

int ObjectTypeIcon(CDynDatabase& facade, const s_Registration& registration)
{
    s_ObjectType type;
    facade.m_tabObjectType.Find(facade.m_database, registration.OID, registration.OTYPE, &type);
    return type.ICON;
}

} // namespace zq::frames
