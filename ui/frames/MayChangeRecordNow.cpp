#include "ui/frames/MayChangeRecordNow.h"

#include "core/AppMessageBox.h"
#include "facade/RecordChangeNow.h"

bool MayChangeRecordNow(CDynDatabase& db, std::int64_t rID)
{
    switch (CheckRecordChangeNow(db, rID)) {
    case RecordChangeNow::Allowed:
        return true;
    case RecordChangeNow::Missing:
        AppMessageBox(QStringLiteral("This record no longer exists !"), MB_ICONERROR);
        return false;
    case RecordChangeNow::Deleted:
        AppMessageBox(QStringLiteral("Record is marked deleted"), MB_ICONERROR);
        return false;
    default:
        AppMessageBox(QStringLiteral("Access denied"), MB_ICONERROR);
        return false;
    }
}
