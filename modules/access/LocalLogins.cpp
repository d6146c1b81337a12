// CLocalLogins: one read of the server's logins per refresh.
#include "modules/access/LocalLogins.h"

#include "modules/access/GuardModule.h"

#include "catalogue/CZQDynDBUserManager.h"
#include "core/CAppLog.h"
#include "core/CException.h"
#include "core/db/CExtDatabase.h"

namespace zq::guard {

namespace {

// Answers whether a user name has a login on the database server, from sets of upper-case names.
// Load chooses the source: the listed logins, a look-up per name, or none for an embedded
// database. Exists then follows that choice and, when asking per name, remembers found and absent
// names alike. Load has to run first, since Exists answers no while the source is unknown.
QString LoadSource() { return QStringLiteral("CLocalLogins::Load"); }

} // namespace

// The probe results and the stored look-up survive, so only the names, the source and the counter
// start again.
void CLocalLogins::Reset()
{
    m_source = Source::Unknown;
    m_logins.clear();
    m_absent.clear();
    m_listings = 0;
}

bool CLocalLogins::HasServer(CExtDatabase& db)
{
    if (db.GetDbType() != CExtDatabase::Firebird)
        return true;  // the host's look-up knows
    // Embedded attachments have no network protocol.
    return !db.SQL2String(QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'NETWORK_PROTOCOL') FROM RDB$DATABASE"), true)
                .trimmed()
                .isEmpty();
}

void CLocalLogins::Load(CExtDatabase& db, ExistsFn perName)
{
    Reset();
    m_perName = std::move(perName);
    try {
        if (!m_probed) {
            m_hasServer = HasServer(db);
            if (m_hasServer && db.GetDbType() == CExtDatabase::Firebird)
                m_self = db.GetUser().trimmed().toUpper();
            // Set last, so a probe that throws is repeated at the next Load.
            m_probed = true;
        }
        if (!m_hasServer) {
            m_source = Source::NoServer;
            ModuleLog().LogSource(LoadSource(), LogLevel::Info, u"%s", CZQDynDBUserManager::EmbeddedText());
            return;
        }
        if (db.GetDbType() != CExtDatabase::Firebird) {
            m_source = Source::PerName;
            return;
        }
        CExtStringArray names;
        db.SQL(names, QStringLiteral("SELECT TRIM(CAST(SEC$USER_NAME AS VARCHAR(63))) FROM SEC$USERS"), true);
        ++m_listings;
        const QString& self = m_self;
        // SYSDBA's list is accepted even if it holds no other name. For a login ANNA, a list of
        // just ANNA gives PerName, while ANNA and BOB gives Listed.
        bool others = self == QLatin1String("SYSDBA");
        for (const QString& name : names) {
            const QString login = name.trimmed().toUpper();
            m_logins.insert(login);
            others = others || login != self;
        }
        // A login without the server's administration sees only itself.
        m_source = others ? Source::Listed : Source::PerName;
    } catch (const CException& e) {
        ModuleLog().LogSource(LoadSource(), LogLevel::Warning, u"%s", e.GetMessage());
        // Names read before the failure are dropped, and the look-up per name takes over.
        m_logins.clear();
        m_source = Source::PerName;
    }
}

bool CLocalLogins::Exists(const QString& userName)
{
    const QString login = userName.trimmed().toUpper();
    if (!CZQDynDBUserManager::IsValidLogin(login))
        return false;
    switch (m_source) {
    case Source::Listed:
        return m_logins.contains(login);
    case Source::PerName:
        break;
    // NoServer and Unknown both end here, without a look at the sets.
    default:
        return false;
    }
    if (m_logins.contains(login))
        return true;
    if (m_absent.contains(login) || !m_perName)
        return false;
    bool exists = false;
    try {
        // Counted before the call, so a look-up that throws counts too.
        ++m_listings;
        exists = m_perName(login);
    } catch (const CException& e) {
        // One failure answers for every row: the server is not reachable so.
        ModuleLog().LogSource(QStringLiteral("CLocalLogins::Exists"), LogLevel::Error, u"%s", e.GetMessage());
        // Stays in force until the next Load chooses a source again.
        m_source = Source::NoServer;
        return false;
    }
    (exists ? m_logins : m_absent).insert(login);
    return exists;
}

void CLocalLogins::SetExists(const QString& userName, bool exists)
{
    // Normalised as in Exists, or the sets would not match. The name is kept in one set only,
    // because Exists tries the found names first.
    const QString login = userName.trimmed().toUpper();
    if (exists) {
        m_logins.insert(login);
        m_absent.remove(login);
    } else {
        m_logins.remove(login);
        m_absent.insert(login);
    }
}

} // namespace zq::guard
