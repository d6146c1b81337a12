// CLocalLogins: which users have a local database user (a login of the same
// name on the database server), read once per refresh of a list instead of
// asking the server for every row.
//
// On the server the logins come from one read of SEC$USERS on the main
// connection. A login that may see only itself there (no server
// administrator) leaves the answer to the host's look-up of one login
// (DBUserExists), asked once per name. An embedded database has no server
// and no logins: every answer is "none", and the reason is logged once.
#pragma once

#include <QSet>
#include <QString>

#include <functional>

class CExtDatabase;

namespace zq::guard {

class CLocalLogins
{
public:
    enum class Source { Unknown, NoServer, Listed, PerName };
    // The host's look-up of one login (slot 95); may throw.
    using ExistsFn = std::function<bool(const QString& login)>;

    // Forgets the logins read; the next Load reads them again.
    void Reset();
    // Reads the logins now (one statement on the server).
    void Load(CExtDatabase& db, ExistsFn perName);
    // Whether a login of this user name exists (names compare in any case).
    bool Exists(const QString& userName);
    // What the last look-up learnt: a login was made or dropped.
    void SetExists(const QString& userName, bool exists);

    Source GetSource() const { return m_source; }
    // Reads of the server's login list since Load (SEC$USERS or the host's look-ups).
    int Listings() const { return m_listings; }

    // FALSE for an embedded database (no network protocol on the connection).
    static bool HasServer(CExtDatabase& db);

private:
    // What the connection is (server or embedded, and its login) does not
    // change: asked at the first Load only.
    bool m_probed = false;
    bool m_hasServer = false;
    QString m_self;
    Source m_source = Source::Unknown;
    QSet<QString> m_logins;    // upper case
    QSet<QString> m_absent;    // PerName: names asked and not found
    ExistsFn m_perName;
    int m_listings = 0;
};

} // namespace zq::guard
