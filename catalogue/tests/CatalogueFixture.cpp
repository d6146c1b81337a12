// The scratch database and table objects of the catalogue tests.
#include "CatalogueFixture.h"

#include "tests/support/LogLine.h"

namespace zq::cattest {

// The database is shared by the tests of one suite, while SetUp gives each test its own
// connection, list and tables. Rows a test commits are therefore seen by the next test unless it
// removes them.
std::unique_ptr<zq::test::ScratchDatabase> CatalogueTest::s_scratch;

QString ConnectString(const zq::test::ScratchDatabase& scratch)
{
    const zq::fb::Target t = scratch.target();
    return QString::fromStdString(zq::test::odbcConnectString(scratch));
}

void CatalogueTest::SetUpTestSuite()
{
    s_scratch = std::make_unique<zq::test::ScratchDatabase>();
}

void CatalogueTest::TearDownTestSuite()
{
    s_scratch.reset();
}

void CatalogueTest::SetUp()
{
    db = std::make_unique<CExtDatabase>(CExtDatabase::Firebird);
    ASSERT_TRUE(db->OpenEx(ConnectString(*s_scratch)));
    list = std::make_unique<CDAODynamicTableList>();
    // The tables are given raw pointers to the list and to stringLocal, so the list has to exist
    // before them.
    tabs = std::make_unique<zq::catalogue::CSystemTables>(list.get(), &stringLocal);
    // Taken last, so that entries logged while connecting are not counted as the test's own.
    m_logStart = zq::RootLog().GetCount();
}

void CatalogueTest::TearDown()
{
    // The list goes first, while the tables registered in it still exist.
    list.reset();
    tabs.reset();
    db.reset();
}

void CatalogueTest::Register(CDataAccessObjectBase& table, int cacheType, int buckets)
{
    list->Add(&table, false);
    table.SetCacheType(cacheType, buckets);
    // Types 1 and 2 are filled at once with the whole table; with another type nothing is read
    // here.
    if (cacheType == 1 || cacheType == 2)
        table.DBLoad(*db, QStringLiteral("1 = 1"));
}

std::vector<s_LogEntry> CatalogueTest::NewLogEntries() const
{
    auto all = zq::RootLog().GetEntries();
    // Also covers a log shorter than at SetUp, where begin() + m_logStart would lie past the end.
    if (int(all.size()) <= m_logStart)
        return {};
    return {all.begin() + m_logStart, all.end()};
}

bool CatalogueTest::LogHas(const QString& text) const
{
    for (const auto& e : NewLogEntries())
        if (zq::test::LogLine(e).contains(text))
            return true;
    return false;
}

void CatalogueTest::Exec(const QString& sql)
{
    try {
        db->ExecuteSQL(sql);
    } catch (const CDBException& e) {
        // ADD_FAILURE does not stop the test, so the statements after a failed one still run,
        // clean-up included.
        ADD_FAILURE() << "statement failed: " << e.m_strError.toStdString() << "\n  " << sql.toStdString();
    }
}

std::int64_t CatalogueTest::Scalar(const QString& sql)
{
    return db->SQL(sql, true);
}

} // namespace zq::cattest
