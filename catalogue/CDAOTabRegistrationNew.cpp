// REGISTRATION: the row of a new record (its rID, RID text and owner data).
#include "catalogue/CDAOTabRegistration.h"

#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/CDAOTabAUser.h"

#include "core/CAppLog.h"
#include "core/ExtArrays.h"
#include "core/db/PreparedValues.h"
#include "core/db/TransactionScope.h"

#include <atomic>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr std::int64_t RidRange = 1000000000;  // the sequence's share of a RID: its last nine digits
constexpr int OwnedTableBit = 0x40;            // ATABLE.TYPE: records carry an owner user, group and rights
// Numbers tried for one new record before its failure is reported: only a
// number whose text another transaction took since the database gave it is
// passed over (the database itself skips the texts taken before).
constexpr int MaxNumberTries = 100;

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
    tables.Get<CDAOTabAOption>(daoAOPTION)->GetValue(text, db, QStringLiteral("DBID"), false);
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 0)
        return false;
    dbid = value;
    return true;
}

// A number for a new record: on Firebird one whose number and RID text no
// record had (NEXTRECORD, which skips a run of taken texts at once), else
// the next of the sequence.
std::int64_t NewRecordNumber(CExtDatabase& db)
{
    if (db.GetDbType() != CExtDatabase::Firebird)
        return db.GenerateID(QStringLiteral("REGISTRATION"));
    return db.SQL(QStringLiteral("SELECT AVAL FROM NEXTRECORD"), true);
}

} // namespace

// What the registrations inside one open transaction of the caller's read
// once: the login (fixed for a connection), the database's number while
// AOPTION's table object has written, taken in or dropped nothing, and the
// user's defaults per table while AUSER_OBJECT's has taken in or dropped
// nothing. It ends with the transaction, so another transaction reads anew.
struct CDAOTabRegistration::s_Context {
    CExtDatabase* db = nullptr;
    std::atomic<bool> ended {false};
    std::optional<QString> login;
    std::optional<std::int32_t> dbid;
    unsigned optionChanges = 0;
    unsigned defaultsChanges = 0;
    std::map<std::pair<std::int64_t, std::int64_t>, std::optional<s_AUserObject>> defaults; // (user, table)
};

std::shared_ptr<CDAOTabRegistration::s_Context> CDAOTabRegistration::Context(CExtDatabase& db)
{
    std::lock_guard lock(m_lock);
    if (m_context && !m_context->ended && m_context->db == &db)
        return m_context;
    m_context = std::make_shared<s_Context>();
    m_context->db = &db;
    // The context is the owner: work of a context that is gone never runs.
    db.AfterTransaction(m_context, 0, [context = m_context.get()](CExtDatabase&, bool) { context->ended = true; });
    return m_context;
}

QString CDAOTabRegistration::MakeRID(std::int32_t dbid, std::int64_t number)
{
    return QString::number(static_cast<std::int64_t>(dbid) * RidRange + number % RidRange);
}

void CDAOTabRegistration::InsertNew(CExtDatabase& db, const s_Registration& row)
{
    static const QString sql = QStringLiteral(
        "INSERT INTO REGISTRATION (ID, REG_ID, LINK_REG_ID, DATA_CHANGE, \"TABLE\", DEFAULT_LANGUAGE, OWNER, "
        "OWNER_PENDING, OTYPE, OID, CREATOR, OWNERU, OWNERG, UMASK, \"TYPE\") "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // What a recordset's AddNew leaves out is bound as NULL here (the table
    // has no column defaults): a number 0, an empty text, an empty time.
    zq::db::PreparedValues values(15);
    values.Number(row.ID);
    values.Text("REG_ID", row.REG_ID, 40);
    values.Text("LINK_REG_ID", row.LINK_REG_ID, 40);
    values.Time(row.DATA_CHANGE);
    values.Text("TABLE", row.TABLE, 63);
    values.Number(row.DEFAULT_LANGUAGE);
    values.Numeric(row.OWNER);
    values.Time(row.OWNER_PENDING);
    values.Int(row.OTYPE);
    values.Number(row.OID);
    values.Number(row.CREATOR);
    values.Number(row.OWNERU);
    values.Number(row.OWNERG);
    values.Int(row.UMASK);
    values.Int(row.TYPE);
    try {
        if (db.ExecutePrepared(sql, values) != 1)
            Refuse(QStringLiteral("The registration was not written"));
    } catch (CDBException& e) {
        db.GetCustomError(&e);
        throw;
    }

    // Taken in as a reload of the written row would: kept whole by a cache
    // that holds every row; otherwise only its RID is mapped to it.
    const int cacheType = GetCacheType();
    if (cacheType == CacheAll || cacheType == CacheAllOnce) {
        DBLoad(db, row.ID);
        return;
    }
    RepairAtRollback(db, row.ID);
    std::lock_guard lock(m_lock);
    m_ridMap.insert_or_assign(TextToInt64(row.REG_ID), row.ID);
}

std::int64_t CDAOTabRegistration::GenerateRegID(CExtDatabase& db, std::int64_t oid, int otype,
                                                std::int64_t defaultLanguage)
{
    const bool own = db.NoTransPending();
    try {
        if (!m_tableList)
            Refuse(QStringLiteral("no table list"));
        CDAODynamicTableList& tables = *m_tableList;
        const s_ATable table = tables.Get<CDAOTabATable>(daoATABLE)->Get(db, oid);
        // A row without its table's name could never be found again.
        if (table.ID != oid || table.NAME.isEmpty())
            Refuse(QStringLiteral("Table %1 is not listed in ATABLE").arg(oid));

        // Inside the caller's transaction what earlier registrations read is
        // used again; a registration of its own reads everything.
        const std::shared_ptr<s_Context> shared = own ? std::make_shared<s_Context>() : Context(db);
        s_Context& context = *shared;
        auto* options = tables.Get<CDAOTabAOption>(daoAOPTION);
        if (!context.dbid || context.optionChanges != options->Changes()) {
            std::int32_t value = 0;
            context.dbid.reset();
            if (!ReadDBID(tables, db, value))
                Refuse(QStringLiteral("The database has no number (AOPTION DBID)"));
            context.dbid = value;
            context.optionChanges = options->Changes();
        }
        const std::int32_t dbid = *context.dbid;

        if (!context.login) {
            const QString login = db.GetUser();
            if (!login.isEmpty())
                context.login = login;
        }
        auto* users = tables.Get<CDAOTabAUser>(daoAUSER);
        const std::int64_t userID = users->FindByName(db, context.login.value_or(QString()), dbid);
        const s_AUser user = userID ? users->Get(db, userID) : s_AUser();
        s_AUserObject defaults;
        if (user.ID) {
            auto* objects = tables.Get<CDAOTabAUserObject>(daoAUSER_OBJECT);
            if (context.defaultsChanges != objects->Changes()) {
                context.defaults.clear();
                context.defaultsChanges = objects->Changes();
            }
            auto& known = context.defaults[{user.ID, oid}];
            if (!known) {
                s_AUserObject found;
                if (objects->Find(db, user.ID, oid, &found))
                    known = found;
                else
                    known = s_AUserObject();
            }
            defaults = *known;
        }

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

        zq::db::TransactionScope transaction(db, zq::db::TransactionScope::Mode::JoinOpen);
        if (!transaction.Begun())
            Refuse(QStringLiteral("no transaction could be begun"));
        // The RID text is derived from the record's own number. A number or
        // text an earlier record had (a text repeats every 10^9 numbers) is
        // refused by the database: the next number is taken instead.
        for (int attempt = 0;; ++attempt) {
            row.ID = NewRecordNumber(db);
            if (row.ID <= 0)
                Refuse(QStringLiteral("The sequence GLOBAL gave no value for the record"));
            row.REG_ID = MakeRID(dbid, row.ID);
            try {
                InsertNew(db, row);
                break;
            } catch (const CDBException& e) {
                if (attempt + 1 >= MaxNumberTries || !e.m_bRecordKeyTaken)
                    throw;
            }
        }
        if (!transaction.Commit())
            Refuse(QStringLiteral("The registration was not committed"));
        return row.ID;
    } catch (const CDBException& e) {
        zq::RootLog().LogSource(QStringLiteral("CDAOTabRegistration::GenerateRegID"), LogLevel::Error, u"%s", e.m_strError);
        if (!own)
            throw;
        e.ReportError();
        return -1;
    }
}
