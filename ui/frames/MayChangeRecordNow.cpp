#include "ui/frames/MayChangeRecordNow.h"

#include "core/AppMessageBox.h"
#include "facade/CDynDatabase.h"
#include "facade/RecordRights.h"

bool MayChangeRecordNow(CDynDatabase& db, std::int64_t rID)
{
    s_Registration reg;
    if (db.rID2RElem(rID, reg, false) != 1 || reg.ID != rID) {
        AppMessageBox(QStringLiteral("This record no longer exists !"), MB_ICONERROR);
        return false;
    }
    switch (db.CheckRecordChange(zq::facade::RecordChange::Data, reg)) {
    case zq::facade::RecordRight::Allowed:
        return true;
    case zq::facade::RecordRight::Deleted:
        AppMessageBox(QStringLiteral("Record is marked deleted"), MB_ICONERROR);
        return false;
    default:
        AppMessageBox(QStringLiteral("Access denied"), MB_ICONERROR);
        return false;
    }
}
