// LOCAL SCAFFOLD, NOT COMMITTED: stands in until the shared registration writer lands.
#include "catalogue/CDAOTabRegistration.h"
#include "core/db/CExtDatabase.h"

std::int64_t CDAOTabRegistration::GenerateRegID(CExtDatabase& db, std::int64_t table, int otype, std::int64_t language,
                                                std::int64_t)
{
    // With a transaction already open, the REGISTRATION row joins it and goes with its rollback;
    // otherwise this method begins and commits its own.
    const bool own = db.NoTransPending();
    if (own)
        db.BeginTrans();
    const std::int64_t dbid = db.SQL(QStringLiteral("SELECT CAST(\"VALUE\" AS INTEGER) FROM AOPTION WHERE NAME = 'DBID'"), true);
    const std::int64_t user = db.SQL(QStringLiteral("SELECT ID FROM AUSER WHERE UPPER(NAME) = UPPER(CURRENT_USER)"), true);
    const std::int64_t n = db.SQL(QStringLiteral("SELECT NEXT VALUE FOR \"GLOBAL\" FROM RDB$DATABASE"), true);
    // The DBID fills the digits above the ninth, the sequence the lower nine: DBID 12 and n 345
    // give 12000000345. The modulo keeps a large n out of the DBID's digits.
    const std::int64_t rID = dbid * 1000000000 + n % 1000000000;
    const QString name = db.SQL2String(QStringLiteral("SELECT NAME FROM ATABLE WHERE ID = ?"), true, {zq::db::QueryParam::Int64(table)}).trimmed();
    // The row registers itself: the new ID goes into both ID and REG_ID.
    db.ExecuteSQL(QStringLiteral("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, OWNERU, OWNERG, UMASK, \"TYPE\") "
                                 "VALUES (%1, '%1', '%2', %3, %4, %5, %6, %7, %7, 0, 1, 0)")
                      .arg(rID).arg(name).arg(language).arg(dbid).arg(otype).arg(table).arg(user), true);
    if (own)
        db.CommitTrans();
    return rID;
}
