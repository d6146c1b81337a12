// REGISTRATION: the row of a new record (its rID, RID text and owner data).
#include "catalogue/CDAOTabRegistration.h"

#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/CDAOTabAUser.h"

#include "core/CAppLog.h"
#include "core/ExtArrays.h"

namespace {

constexpr std::int64_t TableATable = 115;
constexpr std::int64_t TableAOption = 114;
constexpr std::int64_t TableAUser = 110;
constexpr std::int64_t TableAUserObject = 119;
constexpr std::int64_t RidRange = 1000000000;  // the sequence's share of a RID: its last nine digits
constexpr int OwnedTableBit = 0x40;            // ATABLE.TYPE: records carry an owner user, group and rights

[[noreturn]] void Refuse(const QString& why)
{
    CDBException e(SQL_ERROR);
    e.m_strError = why;
    throw e;
}

// The database's own number (AOPTION "DBID"): a number of 0 or more; false
// when the option is missing or holds no such number.
bool ReadDBID(CDAODynamicTableList& tables, CExtDatabase& db, std::int32_t& dbid)
{
    QString text;
    tables.Get<CDAOTabAOption>(TableAOption)->GetValue(text, db, QStringLiteral("DBID"), false);
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 0)
        return false;
    dbid = value;
    return true;
}

} // namespace

QString CDAOTabRegistration::GenerateRID(CExtDatabase& db)
{
    const std::int64_t g = db.GenerateID(GetTableName());
    std::int32_t dbid = 0;
    if (g <= 0 || !m_tableList || !ReadDBID(*m_tableList, db, dbid))
        return {};
    return QString::number(static_cast<std::int64_t>(dbid) * RidRange + g % RidRange);
}

std::int64_t CDAOTabRegistration::GenerateRegID(CExtDatabase& db, std::int64_t oid, int otype,
                                                std::int64_t defaultLanguage)
{
    const bool own = db.NoTransPending();
    bool begun = false;
    try {
        if (!m_tableList)
            Refuse(QStringLiteral("no table list"));
        CDAODynamicTableList& tables = *m_tableList;
        const s_ATable table = tables.Get<CDAOTabATable>(TableATable)->Get(db, oid);
        // A row without its table's name could never be found again.
        if (table.ID != oid || table.NAME.isEmpty())
            Refuse(QStringLiteral("Table %1 is not listed in ATABLE").arg(oid));
        std::int32_t dbid = 0;
        if (!ReadDBID(tables, db, dbid))
            Refuse(QStringLiteral("The database has no number (AOPTION DBID)"));

        auto* users = tables.Get<CDAOTabAUser>(TableAUser);
        const std::int64_t userID = users->FindByName(db, db.GetUser(), dbid);
        const s_AUser user = userID ? users->Get(db, userID) : s_AUser();
        s_AUserObject defaults;
        if (user.ID)
            tables.Get<CDAOTabAUserObject>(TableAUserObject)->Find(db, user.ID, oid, &defaults);

        s_Registration row;
        row.TABLE = table.NAME;
        row.OTYPE = otype;
        row.OID = oid;
        row.TYPE = 0;
        row.OWNER_PENDING = TimestampNow();
        if (table.TYPE & OwnedTableBit) {
            row.CREATOR = user.ID;
            row.OWNERU = user.ID;
            row.OWNER = user.ABASE;
            row.OWNERG = defaults.DEFAULT_GROUP;
            row.DEFAULT_LANGUAGE = defaultLanguage;
            row.UMASK = 1;
        } else {
            row.OWNER = dbid;
            row.UMASK = 0;
        }

        if (own) {
            if (!db.BeginTrans())
                Refuse(QStringLiteral("no transaction could be begun"));
            begun = true;
        }
        row.REG_ID = GenerateRID(db);
        if (row.REG_ID.isEmpty())
            Refuse(QStringLiteral("The sequence GLOBAL gave no value for the RID"));
        if (Add(db, &row) != 0 || row.ID <= 0)
            Refuse(QStringLiteral("The registration was not written"));
        if (begun && !db.CommitTrans())
            Refuse(QStringLiteral("The registration was not committed"));
        return row.ID;
    } catch (const CDBException& e) {
        zq::RootLog().Log(2, u"CDAOTabRegistration::GenerateRegID: %s", e.m_strError);
        if (!own)
            throw;
        if (begun)
            db.Rollback();
        e.ReportError();
        return -1;
    }
}
