// The rows of the user list and the statement that reads them.
#include "modules/access/UserListRow.h"

#include "catalogue/RowReader.h"
#include "core/db/CExtDatabase.h"
#include "facade/CDynDatabase.h"

namespace zq::guard {

void s_UserListRow::TakeRegistration(const s_Registration& registration)
{
    OWNERU = registration.OWNERU;
    OWNERG = registration.OWNERG;
    OWNER = registration.OWNER;
    UMASK = registration.UMASK;
    TYPE = registration.TYPE;
}

zq::frames::s_ListedRegistration s_UserListRow::Listed() const
{
    zq::frames::s_ListedRegistration listed;
    listed.ID = rID;
    listed.OWNERU = OWNERU;
    listed.OWNERG = OWNERG;
    listed.OWNER = OWNER;
    listed.UMASK = UMASK;
    listed.TYPE = TYPE;
    return listed;
}

QString UserListQuery(CDynDatabase&)
{
    // Only the registration fields a row keeps: a list of 100,000 users
    // reads no registration texts it would drop.
    return QStringLiteral("SELECT u.ID, u.REG_ID, r.OWNERU, r.OWNERG, r.OWNER, r.UMASK, r.\"TYPE\" FROM AUSER u "
                          "LEFT JOIN REGISTRATION r ON r.ID = u.REG_ID ORDER BY u.ID");
}

void ReadUserListRow(CDynDatabase&, CRecordsetU& rs, s_UserListRow& row)
{
    int column = 0;
    row.ID = zq::catalogue::ReadNumber(rs, column);
    row.rID = zq::catalogue::ReadNumber(rs, column);
    // Read as the registration's row reader reads them.
    row.OWNERU = zq::catalogue::ReadNumber(rs, column);
    row.OWNERG = zq::catalogue::ReadNumber(rs, column);
    row.OWNER = zq::catalogue::ReadIntFromText(rs, column);
    row.UMASK = zq::catalogue::ReadInt(rs, column);
    row.TYPE = zq::catalogue::ReadInt(rs, column);
}

s_UserListRow ReadListedUser(CDynDatabase& facade, std::int64_t userID, std::int64_t rID)
{
    s_UserListRow row;
    row.ID = userID;
    row.rID = rID;
    s_Registration registration;
    if (facade.rID2RElem(rID, registration, true) == 1)
        row.TakeRegistration(registration);
    return row;
}

} // namespace zq::guard
