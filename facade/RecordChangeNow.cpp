// The rights rule on a record as the database holds it now.
#include "facade/RecordChangeNow.h"

#include "facade/CDynDatabase.h"
#include "facade/RecordRights.h"

bool RegistrationNow(CDynDatabase& db, std::int64_t rID, s_Registration& reg)
{
    return rID > 0 && db.rID2RElem(rID, reg, false) == 1 && reg.ID == rID;
}

RecordChangeNow CheckRecordChangeNow(CDynDatabase& db, std::int64_t rID)
{
    s_Registration reg;
    if (!RegistrationNow(db, rID, reg))
        return RecordChangeNow::Missing;
    switch (db.CheckRecordChange(zq::facade::RecordChange::Data, reg)) {
    case zq::facade::RecordRight::Allowed:
        return RecordChangeNow::Allowed;
    case zq::facade::RecordRight::Deleted:
        return RecordChangeNow::Deleted;
    default:
        return RecordChangeNow::Denied;
    }
}
