// A scratch Firebird database with the tables the connection and recordset
// tests use, and a CExtDatabase (type 3) connected to it through the
// project's ODBC driver. One database per test program.
#pragma once

#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"

#include "tests/support/ScratchDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zq::dbtest {

// The connection string of a scratch database (never logged).
inline QString ConnectString(const zq::test::ScratchDatabase& scratch)
{
    const zq::fb::Target t = scratch.target();
    return QString::fromStdString(zq::test::odbcConnectString(scratch));
}

// Creates the routine and test tables the tests need when the schema does
// not provide them.
void PrepareDatabase(zq::fb::FbSession& session);

class DbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Log entries added since SetUp.
    std::vector<s_LogEntry> NewLogEntries() const;

    static std::unique_ptr<zq::test::ScratchDatabase> s_scratch;
    std::unique_ptr<CExtDatabase> db;
    zq::MessageAnswerer answers;

private:
    int m_logStart = 0;
};

} // namespace zq::dbtest
