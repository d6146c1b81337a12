// Which named step each of the host's Init phases runs, and that a step's
// failure reaches the host.
#include "protocol/ModuleLifeCycle.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Each step of the fixture life cycle appends its own word to g_ran, so the text left after a
// RunLifeCycle call shows which steps ran and in what order. The first test drives the phases one
// at a time through a full table, the second through an empty table and one whose step throws.
std::string g_ran;

void Loaded(s_DynServices*, s_DynModule* module)
{
    g_ran += "loaded ";
    // The name set here shows that the module pointer given to RunLifeCycle arrives at the step.
    module->name = QStringLiteral("named");
}
void Connected() { g_ran += "connected "; }
void Disconnecting() { g_ran += "disconnecting "; }
void Unloading() { g_ran += "unloading "; }

constexpr zq::dyn::ModuleLifeCycle Every {.loaded = Loaded, .connected = Connected, .disconnecting = Disconnecting,
                                          .unloading = Unloading};

TEST(ModuleLifeCycle, EachPhaseRunsItsStepAndAnswersDone)
{
    struct Case {
        int phase;
        const char* ran;
    };
    // Phases 0 and 5 name no step: they must still answer 0, run nothing and leave the module
    // unnamed.
    const Case cases[] = {
        {DYNPHASE_LOAD, "loaded "},       {DYNPHASE_CONNECT, "connected "}, {DYNPHASE_DISCONNECT, "disconnecting "},
        {DYNPHASE_UNLOAD, "unloading "}, {0, ""},                         {5, ""},
    };
    for (const Case& c : cases) {
        g_ran.clear();
        s_DynModule module;
        EXPECT_EQ(zq::dyn::RunLifeCycle(Every, nullptr, &module, c.phase), 0) << c.phase;
        EXPECT_EQ(g_ran, c.ran) << c.phase;
        EXPECT_EQ(module.name.isEmpty(), c.phase != DYNPHASE_LOAD) << c.phase;
    }
}

TEST(ModuleLifeCycle, AStepLeftOutIsDoneAndAFailingStepThrowsToTheHost)
{
    constexpr zq::dyn::ModuleLifeCycle none {};
    s_DynModule module;
    for (int phase : {DYNPHASE_LOAD, DYNPHASE_CONNECT, DYNPHASE_DISCONNECT, DYNPHASE_UNLOAD})
        EXPECT_EQ(zq::dyn::RunLifeCycle(none, nullptr, &module, phase), 0) << phase;

    // The other three steps stay unset, so the exception can come only from the connect step.
    constexpr zq::dyn::ModuleLifeCycle failing {.connected = [] { throw std::runtime_error("no table"); }};
    EXPECT_THROW(zq::dyn::RunLifeCycle(failing, nullptr, &module, DYNPHASE_CONNECT), std::runtime_error);
}

} // namespace
