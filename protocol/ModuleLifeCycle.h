// A module's life with the host as named steps, the one place that turns the
// host's numbered Init phases into them, and what a module declares it needs
// of other modules (read by the host's loader). Header-only: every module
// library expands it once.
//
// A module's entry file:
//
//   namespace {
//   constexpr zq::dyn::ModuleLifeCycle LifeCycle {
//       .loaded = zq::diary::Loaded,
//       .connected = zq::diary::Connected,
//       .unloading = zq::diary::Unloading,
//   };
//   constexpr const char* UsesIfLoaded[] = {"zqTodo", nullptr};
//   constexpr s_DynModuleNeeds Needs {.needs = nullptr, .after = UsesIfLoaded};
//   } // namespace
//   ZQ_MODULE_ENTRY(LifeCycle, Needs)
#pragma once

#include "protocol/DynProtocol.h"

#include <type_traits>

// What a module declares of other modules, by library name ("zqTodo" for
// libzqTodo.so), each list ended by a null (a null list is empty). The host
// reads it from the export `ModuleNeeds` (DynModuleNeedsExport) before phase
// 1 and orders the libraries of one load by it: `needs` must be loaded, and
// before the module, or the module is refused; `after` are loaded before it
// when they are loaded at all. A library without the export needs nothing.
struct s_DynModuleNeeds {
    const char* const* needs = nullptr;
    const char* const* after = nullptr;
};
using DynModuleNeedsProc = const s_DynModuleNeeds* (*)();
inline constexpr char DynModuleNeedsExport[] = "ModuleNeeds";

namespace zq::dyn {

// The declaration of a module that needs no other module.
inline constexpr s_DynModuleNeeds NoNeeds {};

// What a module does at each step; a step it has nothing to do in stays null.
// A step that cannot be done throws: in `loaded` the host refuses the module
// and frees it, in `connected` the connect ends; the host logs what was thrown.
struct ModuleLifeCycle {
    // The library was just loaded, before the connection opens: keep the
    // services, name the module in `module`, register what it offers.
    void (*loaded)(s_DynServices* services, s_DynModule* module) = nullptr;
    // The connection is open and the cache refresh started: take the table
    // objects from the facade.
    void (*connected)() = nullptr;
    // The connection is about to close: end what works on it.
    void (*disconnecting)() = nullptr;
    // The library is freed right after, and the facade before that: keep
    // nothing that points into either.
    void (*unloading)() = nullptr;
};

// Init as the host calls it: the phase's step, 0 for done.
inline int RunLifeCycle(const ModuleLifeCycle& steps, s_DynServices* services, s_DynModule* module, int phase)
{
    switch (phase) {
    case DYNPHASE_LOAD:
        if (steps.loaded)
            steps.loaded(services, module);
        break;
    case DYNPHASE_CONNECT:
        if (steps.connected)
            steps.connected();
        break;
    case DYNPHASE_DISCONNECT:
        if (steps.disconnecting)
            steps.disconnecting();
        break;
    case DYNPHASE_UNLOAD:
        if (steps.unloading)
            steps.unloading();
        break;
    default:
        break;
    }
    return 0;
}

} // namespace zq::dyn

// The module's two exports: `Init` over its steps, and `ModuleNeeds` with
// its declaration, which the host reads before phase 1 to order the loads
// (zq::dyn::NoNeeds for a module that needs none).
#define ZQ_MODULE_ENTRY(lifeCycle, needs)                                                       \
    ZQ_MODULE_EXPORT int Init(s_DynServices* services, s_DynModule* module, int phase)          \
    {                                                                                           \
        return zq::dyn::RunLifeCycle(lifeCycle, services, module, phase);                       \
    }                                                                                           \
    ZQ_MODULE_EXPORT const s_DynModuleNeeds* ModuleNeeds() { return &(needs); }                 \
    static_assert(std::is_same_v<decltype(&Init), DynInitProc>);                                \
    static_assert(std::is_same_v<decltype(&ModuleNeeds), DynModuleNeedsProc>)
