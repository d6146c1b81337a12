// The export workers on the module test host: zqAdminXfer and zqAdmin (which
// asks for the five workers) on a scratch database with accounts, tasks,
// notes, documents and opportunities written by SQL, index list 5 (legal
// forms) beside the shipped list 1 (opportunity states), two countries and a
// long string. Requests go through the host's real slot 83 with
// CExportRequest::Execute.
#pragma once

#include "modules/export/CExportRequest.h"

#include "tests/support/ModuleTestHost.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zq::xfertest {

// Record rIDs of the fixture: <table base> + n.
inline constexpr std::int64_t AccountRID = 9100000;
inline constexpr std::int64_t TaskRID = 9200000;
inline constexpr std::int64_t NoteRID = 9300000;
inline constexpr std::int64_t FileRID = 9400000;
inline constexpr std::int64_t OpportunityRID = 9500000;
// Row IDs of the record tables: rID - 9000000.
inline std::int64_t RowID(std::int64_t rID) { return rID - 9000000; }

// Writes a REGISTRATION row for a record of that table and kind.
void Register(zq::fb::FbSession& s, std::int64_t rID, const std::string& table, int oid, int otype);
// A record row: ID and REG_ID from rID, then the given columns and values
// (SQL literals).
void Insert(zq::fb::FbSession& s, const std::string& table, int oid, int otype, std::int64_t rID,
            const std::vector<std::pair<std::string, std::string>>& columns);

void SeedFixture(zq::fb::FbSession& s);

// One method of a request: its name and parameters.
struct Call {
    QString name;
    std::vector<QString> parameters;
};

class XferConnected : public ::testing::Test
{
protected:
    XferConnected();
    void SetUp() override;

    // Sends the request through the host; false with the error text.
    bool Run(CExportRequest& request, const QString& translator, const std::vector<std::int64_t>& ids,
             const std::vector<Call>& calls, QString& error);
    // The value of method `call` (index in calls) for the record rID.
    static QString Value(const CExportRequest& request, std::int64_t rID, std::size_t call);
    // One value: the record's answer to one method; "<no row>" when the
    // record gave no row, "<error: ...>" when the request failed.
    QString Ask(const QString& translator, std::int64_t rID, const Call& call);

    zq::test::ModuleTestHost host;
};

} // namespace zq::xfertest
