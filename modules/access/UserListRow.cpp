// The rows of the user list and the statement that reads them.
#include "modules/access/UserListRow.h"

#include "catalogue/RowReader.h"
#include "core/db/CExtDatabase.h"
#include "facade/CDynDatabase.h"

namespace zq::guard {

QString UserListQuery(CDynDatabase& facade)
{
    return QStringLiteral("SELECT u.ID, u.REG_ID, %1 FROM AUSER u LEFT JOIN REGISTRATION r ON r.ID = u.REG_ID "
                          "ORDER BY u.ID")
        .arg(CExtDatabase::PrefixColumns(facade.m_tabRegistration.GetColumns(), QStringLiteral("r."),
                                         QStringLiteral(",")));
}

void ReadUserListRow(CDynDatabase& facade, CRecordsetU& rs, s_UserListRow& row)
{
    int column = 0;
    row.ID = zq::catalogue::ReadNumber(rs, column);
    const std::int64_t rID = zq::catalogue::ReadNumber(rs, column);
    s_Registration registration;
    facade.m_tabRegistration.DB2Row(registration, rs, column);
    row.registration = zq::frames::s_ListedRegistration::Of(registration);
    row.registration.ID = rID;
}

zq::frames::s_ListedRegistration ReadListedRegistration(CDynDatabase& facade, std::int64_t rID)
{
    s_Registration registration;
    facade.rID2RElem(rID, registration, true);
    zq::frames::s_ListedRegistration listed = zq::frames::s_ListedRegistration::Of(registration);
    listed.ID = rID;
    return listed;
}

} // namespace zq::guard
