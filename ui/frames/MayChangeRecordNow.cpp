// The rights rule on a record as stored now, and the refusal shown or thrown.
#include "ui/frames/MayChangeRecordNow.h"

#include "core/AppMessageBox.h"
#include "core/db/CDBException.h"
#include "facade/CDynDatabase.h"
#include "facade/RecordChangeNow.h"
#include "facade/RecordRefusalReason.h"
#include "ui/frames/RecordGoneMessage.h"

#include <optional>

namespace {

// Says that the record is gone or marked deleted, or why it could not be
// read; false when it is none of these.
bool ShowGone(const RecordChangeAnswer& answer, std::int64_t rID)
{
    switch (answer.right) {
    case RecordChangeNow::Missing:
        zq::frames::SayRecordGone(rID);
        return true;
    case RecordChangeNow::Deleted:
        AppMessageBox(QStringLiteral("Record is marked deleted"), MB_ICONERROR);
        return true;
    case RecordChangeNow::Unread:
        AppMessageBox(answer.denial, MB_ICONERROR);
        return true;
    default:
        return false;
    }
}

// The record as stored now, or the message shown why there is none to judge.
bool ReadOrShow(CDynDatabase& db, std::int64_t rID, s_Registration& reg)
{
    const RecordRead read = ReadRecordNow(db, rID, reg);
    if (read.state == RecordNow::There)
        return true;
    if (read.state == RecordNow::Unread)
        AppMessageBox(read.failure, MB_ICONERROR);
    else
        zq::frames::SayRecordGone(rID);
    return false;
}

// Why the user may not change the record's data now, as a sentence (empty
// when the change is allowed); none when the record is gone.
std::optional<QString> DataRefusalNow(CDynDatabase& db, std::int64_t rID)
{
    s_Registration reg;
    if (const RecordRead read = ReadRecordNow(db, rID, reg); read.state != RecordNow::There) {
        if (read.state == RecordNow::Unread)
            return read.failure;
        return std::nullopt;
    }
    const zq::facade::RecordRight right = db.CheckRecordChange(zq::facade::RecordChange::Data, reg);
    return right == zq::facade::RecordRight::Allowed ? QString() : zq::facade::RefusalText(right);
}

} // namespace

bool MayChangeRecordNow(CDynDatabase& db, std::int64_t rID, const QString& undone)
{
    const std::optional<QString> refusal = DataRefusalNow(db, rID);
    if (!refusal) {
        zq::frames::SayRecordGone(rID);
        return false;
    }
    if (refusal->isEmpty())
        return true;
    AppMessageBox(*refusal + QLatin1Char(' ') + undone, MB_ICONERROR);
    return false;
}

bool MayChangeRecordNow(CDynDatabase& db, std::int64_t rID)
{
    const RecordChangeAnswer answer = AskRecordChangeNow(db, rID);
    if (answer.right == RecordChangeNow::Allowed)
        return true;
    if (!ShowGone(answer, rID))
        AppMessageBox(answer.denial, MB_ICONERROR);
    return false;
}

bool MayFileNewRecordUnder(CDynDatabase& db, std::int64_t rID)
{
    return !ShowGone(AskFilingUnderNow(db, rID), rID);
}

bool MayChangeOwnerNow(CDynDatabase& db, std::int64_t rID)
{
    s_Registration reg;
    if (!ReadOrShow(db, rID, reg))
        return false;
    const zq::facade::RecordRight right = db.CheckRecordChange(zq::facade::RecordChange::Access, reg);
    switch (right) {
    case zq::facade::RecordRight::Allowed:
        return true;
    case zq::facade::RecordRight::Deleted:
        AppMessageBox(QStringLiteral("Record is marked deleted"), MB_ICONERROR);
        return false;
    default:
        AppMessageBox(zq::facade::RefusalWithReason(db, reg, right, zq::facade::RefusedWrite::Access), MB_ICONERROR);
        return false;
    }
}

void RequireRecordChangeNow(CDynDatabase& db, const s_Registration& record)
{
    const RecordChangeAnswer answer = AskRecordChangeNow(db, record.ID);
    if (answer.right == RecordChangeNow::Allowed)
        return;
    CDBException e;
    switch (answer.right) {
    case RecordChangeNow::Missing:
        e.m_strError = QStringLiteral("Record no longer exists: %1").arg(record.REG_ID);
        break;
    case RecordChangeNow::Deleted:
        e.m_strError = QStringLiteral("Record is marked deleted: %1").arg(record.REG_ID);
        break;
    case RecordChangeNow::Unread:
        e.m_strError = answer.denial;
        break;
    default:
        // A removal touches two records: the RID says which one refused.
        e.m_strError = QStringLiteral("Record %1: %2").arg(record.REG_ID, answer.denial);
        break;
    }
    throw e;
}

QString RecordRefusalNow(CDynDatabase& db, std::int64_t rID)
{
    return DataRefusalNow(db, rID).value_or(QStringLiteral("This record no longer exists !"));
}
