// The rights rule on a record as the database holds it now.
#include "facade/RecordChangeNow.h"

#include "facade/CDynDatabase.h"
#include "facade/RecordRefusalReason.h"
#include "facade/RecordRights.h"

#include "core/CAppLog.h"
#include "core/db/CDBException.h"

namespace {

// Another database, a lock and a foreign owner all become Denied. Whoever needs the exact cause
// must keep the RecordRight, as AskRecordChangeNow does for its text.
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
    return (reg.TYPE & 1) && db.ReadDataRowNow(reg) == 0;
}

RecordRead ReadRecordNow(CDynDatabase& db, std::int64_t rID, s_Registration& reg)
{
    // An empty RecordRead means Gone, the default of its state.
    if (rID <= 0)
        return {};
    try {
        // The order matters: RecordGone looks at reg, which the first call fills. A read that
        // fails inside RecordGone is caught here too and ends as Unread, not as Gone. On Gone, reg
        // may already have been written to.
        if (db.ReadRegistrationNow(rID, reg) != 1 || reg.ID != rID || RecordGone(db, reg))
            return {};
        return {RecordNow::There, {}};
    } catch (const CDBException& e) {
        return UnreadRecord(rID, e);
    }
}

RecordRead UnreadRecord(std::int64_t rID, const CDBException& e)
{
    // ReadRegistrationOf reports its failures through here as well, so they are logged under the
    // source ReadRecordNow.
    zq::RootLog().LogSource(QStringLiteral("ReadRecordNow"), LogLevel::Error, u"record %I64i not read: %s", rID,
                            e.m_strError);
    return {RecordNow::Unread, e.GetMessage()};
}

bool RegistrationNow(CDynDatabase& db, std::int64_t rID, s_Registration& reg)
{
    // Gone and Unread both give false. A caller that would drop or close something on false should
    // ask ReadRecordNow, which tells the two apart.
    return ReadRecordNow(db, rID, reg).state == RecordNow::There;
}

RecordRead ReadRegistrationOf(CDynDatabase& db, std::int64_t rID, s_Registration& reg, bool useCache)
{
    // Only 0 is stopped here; a negative rID still goes to the cache and the database, while
    // ReadRecordNow answers Gone for it.
    if (rID == 0)
        return {};
    // A cache hit returns before any database read, so the row may be older than what the database
    // holds.
    if (useCache && db.m_tabRegistration.GetElement(db.m_database, rID, reg))
        return {RecordNow::There, {}};
    try {
        // RecordGone is not asked, so a row marked deleted counts as There even when its data row
        // is gone.
        if (db.ReadRegistrationNow(rID, reg) == 1)
            return {RecordNow::There, {}};
        return {};
    } catch (const CDBException& e) {
        return UnreadRecord(rID, e);
    }
}

RecordChangeNow CheckRecordChangeNow(CDynDatabase& db, std::int64_t rID)
{
    // This costs as much as the full answer: for a denied change the refusal text is built too,
    // and then thrown away.
    return AskRecordChangeNow(db, rID).right;
}

RecordChangeAnswer AskRecordChangeNow(CDynDatabase& db, std::int64_t rID)
{
    s_Registration reg;
    // A record that could not be read is no missing one: its words say why.
    if (const RecordRead read = ReadRecordNow(db, rID, reg); read.state != RecordNow::There)
        return read.state == RecordNow::Unread ? RecordChangeAnswer {RecordChangeNow::Unread, read.failure}
                                               : RecordChangeAnswer {};
    // A record marked deleted gets this far only if its data row still exists. With the row gone,
    // the read above has already led to Missing.
    const zq::facade::RecordRight right = db.CheckRecordChange(zq::facade::RecordChange::Data, reg);
    RecordChangeAnswer answer {ChangeNow(right), {}};
    // The owners' names are read only for a refusal.
    if (answer.right == RecordChangeNow::Denied)
        answer.denial = zq::facade::RefusalWithReason(db, reg, right);
    return answer;
}

RecordChangeAnswer AskFilingUnderNow(CDynDatabase& db, std::int64_t rID)
{
    RecordChangeAnswer answer = AskRecordChangeNow(db, rID);
    // The refusal text is cleared along with the right. A locked record thus comes back as Allowed
    // with an empty denial, while Missing, Deleted and Unread pass through unchanged.
    if (answer.right == RecordChangeNow::Denied)
        answer = {RecordChangeNow::Allowed, {}};
    return answer;
}
