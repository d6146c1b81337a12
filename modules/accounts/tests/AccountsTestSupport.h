// What the tests of the accounts module share: the module test host with
// zqContacts (and zqAdmin) and column values read back on a session of their own.
#pragma once

#include "tests/support/ModuleTestHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace zq::accountstest {

inline constexpr std::int64_t Language = 1021;

// The host with zqContacts, then zqAdmin, on a scratch database of `database`;
// `seed` runs before anything connects.
zq::test::ModuleHostOptions AccountsOptions(
    zq::test::ModuleHostOptions::Database database = zq::test::ModuleHostOptions::Database::Embedded,
    std::function<void(zq::fb::FbSession&)> seed = {});

// A column value as text: "<null>" for NULL, else "=" and the value.
std::string Value(const zq::test::ModuleTestHost& host, const std::string& expression, const std::string& from);
// The number of rows `from` (with its WHERE) holds.
int Count(const zq::test::ModuleTestHost& host, const std::string& from);

// Tests of one suite share one started host with zqContacts and zqAdmin.
class HostSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static zq::test::ModuleTestHost& Host() { return *s_host; }

private:
    static zq::test::ModuleTestHost* s_host;
};

} // namespace zq::accountstest
