// Files under a database's name that are no whole zqDesk database, as a
// creation cut short leaves them (the engine's first write, its empty
// database, the scripts half run) or another program's file: for the
// refusals of the command, the first-run script and the program.
#pragma once

#include "platform/fbcreate/FbSession.h"

#include <vector>

namespace zq::test {

enum class HalfMade {
    EmptyFile,        // cut short at the engine's first write
    NoDatabase,       // a file of another kind
    EngineOnly,       // the engine's empty database: cut short before the first script
    ScriptsHalfRun,   // marked as being made, the first scripts run
};

// Its name in a test's trace.
const char* HalfMadeName(HalfMade kind);

// Every kind, and those a server can hold (a database the engine made).
const std::vector<HalfMade>& HalfMadeKinds();
const std::vector<HalfMade>& HalfMadeServerKinds();

// Makes it as `target` (a file, or host:path for the server kinds), made
// by `target.user`.
void MakeHalfMadeDatabase(HalfMade kind, const zq::fb::Target& target);

} // namespace zq::test
