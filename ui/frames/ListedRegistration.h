// s_ListedRegistration: what a row of a long list keeps of its record's
// registration: what its cells and colour show (rights, state, language,
// last change, creator, deletion) and what the list finds it by, none of the
// registration's texts, so that a list of 100,000 records does not hold
// 100,000 whole registrations.
#pragma once

#include "catalogue/CDAOTabRegistration.h"

#include <cstdint>

namespace zq::frames {

struct s_ListedRegistration {
    std::int64_t ID = 0;
    std::int64_t OID = 0;
    std::int64_t CREATOR = 0;
    std::int64_t OWNERU = 0;
    std::int64_t OWNERG = 0;
    std::int64_t DEFAULT_LANGUAGE = 0;
    CTimestamp DATA_CHANGE;
    std::int32_t OWNER = 0;
    std::int32_t OTYPE = 0;
    std::int32_t UMASK = 0;
    std::int32_t TYPE = 0;

    static s_ListedRegistration Of(const s_Registration& reg)
    {
        return {reg.ID,     reg.OID,         reg.CREATOR, reg.OWNERU, reg.OWNERG, reg.DEFAULT_LANGUAGE,
                reg.DATA_CHANGE, reg.OWNER, reg.OTYPE,   reg.UMASK,  reg.TYPE};
    }
    // A registration with these fields, its texts empty.
    s_Registration Whole() const
    {
        s_Registration reg;
        reg.ID = ID;
        reg.OID = OID;
        reg.CREATOR = CREATOR;
        reg.OWNERU = OWNERU;
        reg.OWNERG = OWNERG;
        reg.DEFAULT_LANGUAGE = DEFAULT_LANGUAGE;
        reg.DATA_CHANGE = DATA_CHANGE;
        reg.OWNER = OWNER;
        reg.OTYPE = OTYPE;
        reg.UMASK = UMASK;
        reg.TYPE = TYPE;
        return reg;
    }
    bool IsDeleted() const { return (TYPE & 3) != 0; }
};

// The picture of the registration's object type (0 for none), which a row
// keeps instead of the whole object type.
int ObjectTypeIconOf(const s_Registration& registration);

// A listed row (with `registration` and `typeIcon`) takes what it keeps of
// its freshly read registration.
template <class Row>
void TakeRegistration(Row& row, const s_Registration& registration)
{
    row.registration = s_ListedRegistration::Of(registration);
    row.typeIcon = ObjectTypeIconOf(registration);
}

} // namespace zq::frames
