// Reading a database's schema step over the program's connection and the
// refusal of one at another step than the program's.
#include "facade/SchemaLevel.h"

#include "core/CAppLog.h"
#include "core/CZQException.h"
#include "core/db/CDBException.h"
#include "core/db/CExtDatabase.h"
#include "platform/fbcreate/SchemaLevel.h"

namespace zq::facade {

namespace {

// A database made before the steps were numbered has no table of steps.
bool HasSchemaSteps(CExtDatabase& db)
{
    // The system tables are readable by every login.
    return db.SQL(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'SCHEMA_STEP'"), true)
         > 0;
}

} // namespace

std::optional<int> ReadSchemaLevel(CExtDatabase& db)
{
    if (!HasSchemaSteps(db))
        return 0;
    try {
        return static_cast<int>(db.SQL(QStringLiteral("SELECT COALESCE(MAX(STEP), 0) FROM SCHEMA_STEP"), true));
    } catch (const CDBException& e) {
        zq::RootLog().LogSource(QStringLiteral("CheckSchemaLevel"), LogLevel::Warning,
                                u"The schema step of the database cannot be read, it is not checked: %s", e.m_strError);
        return std::nullopt;
    }
}

bool UpgradeUnfinished(CExtDatabase& db)
{
    if (!HasSchemaSteps(db))
        return false;
    try {
        return db.SQL(QStringLiteral("SELECT COUNT(*) FROM SCHEMA_STEP WHERE STEP = %1").arg(zq::fb::UnfinishedUpgradeStep),
                      true)
            > 0;
    } catch (const CDBException&) {
        return false;  // logged by ReadSchemaLevel already
    }
}

QString UnfinishedUpgradeRefusal()
{
    return QStringLiteral("This database is being brought up to date (\"zqCreateDb --upgrade\"), or an upgrade of it "
                          "stopped before it finished. Start the program again once the upgrade has finished; if it "
                          "stopped, ask the database administrator to run it again.");
}

QString SchemaLevelRefusal(int database, int program)
{
    if (database < program)
        return QStringLiteral("This database is at schema step %1, but this program needs step %2. "
                              "Ask the database administrator to bring it up to date with "
                              "\"zqCreateDb --upgrade\"; until then the program cannot work on it.")
            .arg(database)
            .arg(program);
    if (database > program)
        return QStringLiteral("This database is at schema step %1, made by a newer version of zqDesk; this "
                              "program knows the steps up to %2. Open it with the newer version.")
            .arg(database)
            .arg(program);
    return {};
}

void CheckSchemaLevel(CExtDatabase& db)
{
    if (db.GetDbType() != CExtDatabase::Firebird)
        return;
    const std::optional<int> level = ReadSchemaLevel(db);
    if (!level)
        return;
    // An upgrade that stopped part way left the step it had reached: the
    // one who may get in (SYSDBA or the owner) is told to run it again, as
    // everyone else is, not that the database is behind.
    if (UpgradeUnfinished(db))
        throw CZQException(UnfinishedUpgradeRefusal());
    const QString refusal = SchemaLevelRefusal(*level, zq::fb::ProgramSchemaLevel);
    if (!refusal.isEmpty())
        throw CZQException(refusal);
}

} // namespace zq::facade
