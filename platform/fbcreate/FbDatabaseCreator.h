// Creates a new, ready database: the file (embedded) or the database on a
// server, then every schema script in order.
#pragma once

#include "platform/fbcreate/FbSession.h"

#include <filesystem>

namespace zq::fb {

// The schema scripts (*.sql of the folder, by name) applied to a new database.
std::vector<std::filesystem::path> schemaScripts(const std::filesystem::path& schemaDir);

// Refuses to overwrite an existing local file; throws FbError with a clear
// message for a bad path or a server that cannot be reached.
void createDatabase(const Target& target, const std::filesystem::path& schemaDir);

} // namespace zq::fb
