// The schema folder's scripts: all of them (a new database runs them) and
// those that run on existing databases too (an upgrade runs them again).
#pragma once

#include "platform/fbcreate/FbSession.h"

#include <filesystem>
#include <vector>

namespace zq::fb {

// The schema scripts (*.sql of the folder, by name) applied to a new database;
// the steps in its steps/ folder come after the baseline ones.
std::vector<std::filesystem::path> schemaScripts(const std::filesystem::path& schemaDir);

// The scripts of the folder that run on existing databases too (routines,
// triggers, grants): those whose first line starts with UpgradeMarker, in
// name order. The others are the baseline, which only a new database runs.
inline constexpr const char* UpgradeMarker = "-- Runs on new and existing databases";
std::vector<std::filesystem::path> upgradeScripts(const std::filesystem::path& schemaDir);
bool isUpgradeScript(const std::filesystem::path& script);

// Runs the scripts in order, each statement on its own; the error names
// the script.
void runScripts(FbSession& session, const std::vector<std::filesystem::path>& scripts);

} // namespace zq::fb
