// Shared pieces of the facade tests: the application object the notices
// need, connection strings of scratch databases, and records made directly
// in the database.
#pragma once

#include "TestHost.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"

#include "tests/support/ScratchDatabase.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

namespace zq::facadetest {

// The application object of the test program (created once).
void EnsureApplication();

QString ConnectString(const zq::test::ScratchDatabase& scratch);

// Next value of "GLOBAL".
std::int64_t NextID(zq::fb::FbSession& s);
// A REGISTRATION row for a record of `table` (table ID `oid`); returns its rID.
std::int64_t AddRegistration(zq::fb::FbSession& s, const std::string& table, int oid, std::int64_t language = 1021,
                             int type = 0);
std::int64_t Count(zq::fb::FbSession& s, const std::string& sql);

// Listener that records every notice.
struct RecordingListener : CDAOCache {
    struct Notice {
        std::int64_t table;
        std::int64_t row;
        int kind;
    };
    bool Register() override
    {
        registered = true;
        return true;
    }
    void Unregister() override { registered = false; }
    void OnChange(std::int64_t t, std::int64_t r, int k, const void*) override
    {
        std::lock_guard lock(mutex);
        notices.push_back({t, r, k});
    }
    int CountFor(std::int64_t table, std::int64_t row, int kind = -1)
    {
        std::lock_guard lock(mutex);
        int n = 0;
        for (const Notice& x : notices)
            if (x.table == table && x.row == row && (kind < 0 || x.kind == kind))
                ++n;
        return n;
    }
    std::mutex mutex;
    std::vector<Notice> notices;
};

// A facade on an embedded scratch database connected the host's way
// (without a watchdog), shared by the tests of one program.
class FacadeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    CDynDatabase& F() { return host->Facade(); }
    zq::fb::FbSession Session() { return s_scratch->attach(); }

    static std::unique_ptr<zq::test::ScratchDatabase> s_scratch;
    std::unique_ptr<TestHost> host;
    RecordingListener listener;
    zq::MessageAnswerer answers;
};

} // namespace zq::facadetest
