// 10,000 registrations of new records in one transaction through
// CDAOTabRegistration::GenerateRegID (the ATABLE row, DBID, the login's user
// and its defaults, two values of GLOBAL, the REGISTRATION row written and
// held by its table object) against 10,000 REGISTRATION inserts by plain
// statements with the same two sequence calls each, in one run, on an
// embedded scratch database with the program's cache types. Prints the times,
// the ratio (target: at most 1.5) and the rows each run wrote.
#include "catalogue/TableIds.h"
#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/CSystemTables.h"

#include "core/db/CExtDatabase.h"
#include "core/db/TransactionScope.h"

#include "tests/support/BenchSmoke.h"
#include "tests/support/ScratchDatabase.h"

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

const int kRecords = zq::test::BenchSize(10000, 100);

double Seconds(const std::function<void()>& run)
{
    const auto t0 = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    return d.count();
}

std::int64_t Count(CExtDatabase& db) { return db.SQL(QStringLiteral("SELECT COUNT(*) FROM REGISTRATION"), true); }

} // namespace

int main()
{
    zq::test::ScratchDatabase scratch;
    CExtDatabase db(CExtDatabase::Firebird);
    if (!db.OpenEx(QString::fromStdString(zq::test::odbcConnectString(scratch)))) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    CDAODynamicTableList list;
    zq::catalogue::CSystemTables tabs(&list, nullptr);
    // The cache types the program gives these tables (the edition's caching set).
    struct Entry { CDataAccessObjectBase* table; int cacheType; };
    for (const Entry& e : {Entry {&tabs.m_tabATable, 1}, Entry {&tabs.m_tabAOption, 3}, Entry {&tabs.m_tabAUser, 1},
                           Entry {&tabs.m_tabAUserObject, 3}, Entry {&tabs.m_tabRegistration, 3}}) {
        list.Add(e.table, false);
        e.table->SetCacheType(e.cacheType, 500);
        if (e.cacheType == 1)
            e.table->DBLoad(db, QStringLiteral("1 = 1"));
    }
    const QString login = db.GetUser().trimmed();
    if (!tabs.m_tabAUser.FindByName(db, login, 1)) {
        db.ExecuteSQL(QStringLiteral("INSERT INTO AUSER (ID, NAME, ABASE, UMASK) VALUES (90001, '%1', 1, 0)").arg(login));
        tabs.m_tabAUser.DBLoad(db, QStringLiteral("1 = 1"));
    }

    const std::int64_t before = Count(db);
    const double plain = Seconds([&] {
        zq::db::TransactionScope transaction(db);
        for (int i = 0; i < kRecords; ++i) {
            const std::int64_t g = db.GenerateID(QStringLiteral("REGISTRATION"));
            const std::int64_t id = db.GenerateID(QStringLiteral("REGISTRATION"));
            db.ExecuteSQL(QStringLiteral("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, "
                                         "OWNER_PENDING, OTYPE, OID, CREATOR, OWNERU, OWNERG, UMASK, \"TYPE\") VALUES "
                                         "(%1, '%2', 'ACCOUNT', 1021, 1, CURRENT_TIMESTAMP, 1, 104, 90001, 90001, 0, 1, 0)")
                              .arg(id)
                              .arg(1000000000 + g % 1000000000));
        }
        transaction.Commit();
    });
    const std::int64_t afterPlain = Count(db);

    int failed = 0;
    const double registered = Seconds([&] {
        zq::db::TransactionScope transaction(db);
        for (int i = 0; i < kRecords; ++i)
            if (tabs.m_tabRegistration.GenerateRegID(db, daoACCOUNT, 1, 1021) <= 0)
                ++failed;
        transaction.Commit();
    });
    const std::int64_t afterRegistered = Count(db);

    std::printf("%d registrations in one transaction\n", kRecords);
    std::printf("  plain inserts with two sequence calls: %.3f s (%lld rows)\n", plain,
                static_cast<long long>(afterPlain - before));
    std::printf("  GenerateRegID:                         %.3f s (%lld rows, %d failed)\n", registered,
                static_cast<long long>(afterRegistered - afterPlain), failed);
    std::printf("  ratio: %.2f (target: at most 1.5)\n", registered / plain);
    return failed == 0 && afterPlain - before == kRecords && afterRegistered - afterPlain == kRecords ? 0 : 1;
}
