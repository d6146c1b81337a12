// The refusal of a login that has no rights in the database it connected to.
#include "facade/LoginAccess.h"

#include "core/CZQException.h"
#include "core/db/CDBException.h"
#include "core/db/CExtDatabase.h"

namespace zq::facade {

namespace {

// Firebird's SQLCODE for a statement the login has no permission for.
constexpr int NoPermission = -551;

} // namespace

QString LoginMayNotUseText(const QString& login, const QString& database)
{
    return QStringLiteral("The user %1 may not use the database %2: this login has no rights in it. "
                          "Log in with a profile of one of its users.")
        .arg(login, database);
}

void CheckLoginMayUse(CExtDatabase& db, const QString& database)
{
    if (db.GetDbType() != CExtDatabase::Firebird)
        return;
    try {
        db.SQL(QStringLiteral("SELECT COUNT(*) FROM JSTATE"), true);
    } catch (const CDBException& e) {
        if (db.GetNativeError(&e) != NoPermission)
            throw;
        throw CZQException(LoginMayNotUseText(db.GetUser().trimmed(), database));
    }
}

} // namespace zq::facade
