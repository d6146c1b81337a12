// The rights rule on a record as the database holds it now.
#include "facade/RecordChangeNow.h"

#include "facade/CDynDatabase.h"
#include "facade/RecordRefusalReason.h"
#include "facade/RecordRights.h"

namespace {

RecordChangeNow ChangeNow(zq::facade::RecordRight right)
{
    switch (right) {
    case zq::facade::RecordRight::Allowed:
        return RecordChangeNow::Allowed;
    case zq::facade::RecordRight::Deleted:
        return RecordChangeNow::Deleted;
    default:
        return RecordChangeNow::Denied;
    }
}

} // namespace

bool RecordGone(CDynDatabase& db, const s_Registration& reg)
{
    // Only a marked registration is looked at further (one read of its row).
    return (reg.TYPE & 1) && db.RElem2ID(reg, false) == 0;
}

bool RegistrationNow(CDynDatabase& db, std::int64_t rID, s_Registration& reg)
{
    return rID > 0 && db.rID2RElem(rID, reg, false) == 1 && reg.ID == rID && !RecordGone(db, reg);
}

RecordChangeNow CheckRecordChangeNow(CDynDatabase& db, std::int64_t rID)
{
    s_Registration reg;
    if (!RegistrationNow(db, rID, reg))
        return RecordChangeNow::Missing;
    return ChangeNow(db.CheckRecordChange(zq::facade::RecordChange::Data, reg));
}

RecordChangeAnswer AskRecordChangeNow(CDynDatabase& db, std::int64_t rID)
{
    s_Registration reg;
    if (!RegistrationNow(db, rID, reg))
        return {};
    const zq::facade::RecordRight right = db.CheckRecordChange(zq::facade::RecordChange::Data, reg);
    RecordChangeAnswer answer {ChangeNow(right), {}};
    // The owners' names are read only for a refusal.
    if (answer.right == RecordChangeNow::Denied)
        answer.denial = zq::facade::RefusalWithReason(db, reg, right);
    return answer;
}
