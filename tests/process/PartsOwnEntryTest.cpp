// The tests a split program's parts leave to its own entry, by the parts'
// patterns as GoogleTest reads them.
#include "tests/support/PartsOwnEntry.h"

#include <gtest/gtest.h>

namespace {

TEST(PartsOwnEntry, TheTestsNoPartNamesAreThoseNoPatternMatches)
{
    const std::vector<std::string> all = {"Upgrade.Finishes", "Upgrade.Stops", "Upgrade.DISABLED_Killed",
                                          "DISABLED_Old.Case", "Shut.Full", "Shut.Single"};
    const struct {
        const char* patterns;
        std::vector<std::string> unnamed;
    } cases[] = {
        {"", {"Upgrade.Finishes", "Upgrade.Stops", "Shut.Full", "Shut.Single"}},
        {"Upgrade.*", {"Shut.Full", "Shut.Single"}},
        {"Upgrade.Finishes:Shut.*", {"Upgrade.Stops"}},
        {"*.S*", {"Upgrade.Finishes", "Shut.Full"}},
        {"Upgrade.Stop?:Shut.Full:Upgrade.Finishes", {"Shut.Single"}},
        {"*", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.patterns);
        EXPECT_EQ(zq::test::TestsNoPartNames(all, c.patterns), c.unnamed);
    }
}

} // namespace
