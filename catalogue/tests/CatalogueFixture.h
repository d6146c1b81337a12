// A scratch Firebird database reached through the project's ODBC driver, the
// thirty system table objects and a table list, for the catalogue tests.
#pragma once

#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/CSystemTables.h"
#include "catalogue/IStringLocalLookup.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/db/CExtDatabase.h"

#include "tests/support/ScratchDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <memory>
#include <tuple>
#include <vector>

namespace zq::cattest {

// The connection string of a scratch database (never logged).
QString ConnectString(const zq::test::ScratchDatabase& scratch);

// A string-local lookup answering from a fixed table; -1 for an unknown table.
class TestStringLocal : public IStringLocalLookup
{
public:
    std::int64_t Lookup(CExtDatabase&, const QString&, std::int64_t tableID, std::int64_t stringID,
                        std::int64_t language) override
    {
        ++calls;
        const auto it = rows.find({tableID, stringID, language});
        if (it != rows.end())
            return it->second;
        return followed.count(tableID) ? 0 : -1;
    }
    std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t>, std::int64_t> rows;
    std::set<std::int64_t> followed;
    int calls = 0;
};

class CatalogueTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Registers a table with the list and gives it a cache type.
    void Register(CDataAccessObjectBase& table, int cacheType, int buckets = 17);
    // Log entries added since SetUp.
    std::vector<s_LogEntry> NewLogEntries() const;
    bool LogHas(const QString& text) const;
    // Runs a statement on the test's connection (autocommit); fails the test on error.
    void Exec(const QString& sql);
    std::int64_t Scalar(const QString& sql);

    static std::unique_ptr<zq::test::ScratchDatabase> s_scratch;
    std::unique_ptr<CExtDatabase> db;
    std::unique_ptr<CDAODynamicTableList> list;
    TestStringLocal stringLocal;
    std::unique_ptr<zq::catalogue::CSystemTables> tabs;
    zq::MessageAnswerer answers;

private:
    int m_logStart = 0;
};

} // namespace zq::cattest
