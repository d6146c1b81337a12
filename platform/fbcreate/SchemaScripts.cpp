// The schema folder's scripts found, told apart and run.
#include "platform/fbcreate/SchemaScripts.h"

#include "platform/fbcreate/ReadScript.h"

#include <algorithm>

namespace zq::fb {

std::vector<std::filesystem::path> schemaScripts(const std::filesystem::path& schemaDir)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // The iterator does not go into subfolders, so the steps are left out here. A folder that
    // cannot be opened sets ec and gives an empty loop, which is why ec is tested before the list
    // is called empty.
    for (const auto& entry : std::filesystem::directory_iterator(schemaDir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".sql")
            files.push_back(entry.path());
    if (ec)
        throw FbError("schema folder " + schemaDir.string() + ": " + ec.message());
    if (files.empty())
        throw FbError("schema folder " + schemaDir.string() + " holds no .sql scripts");
    // Directory order is unspecified. Paths compare as text, so 10_x.sql would run before 2_x.sql;
    // numbers need leading zeros.
    std::sort(files.begin(), files.end());
    return files;
}

// Searching back from position 0 makes this a prefix test: a blank line before the marker makes
// the script a baseline one.
bool isUpgradeScript(const std::filesystem::path& script) { return readScript(script).rfind(UpgradeMarker, 0) == 0; }

std::vector<std::filesystem::path> upgradeScripts(const std::filesystem::path& schemaDir)
{
    std::vector<std::filesystem::path> out;
    for (const auto& script : schemaScripts(schemaDir))
        if (isUpgradeScript(script))
            out.push_back(script);
    return out;
}

void runScripts(FbSession& session, const std::vector<std::filesystem::path>& scripts)
{
    for (const auto& script : scripts) {
        const std::string text = readScript(script);
        try {
            session.runScript(text);
        } catch (const FbError& e) {
            // The codes are passed on so that callers can still tell errors apart; the scripts
            // after this one do not run.
            throw FbError(script.filename().string() + ": " + e.what(), e.sqlcode(), e.gdscode(), e.codes());
        }
    }
}

} // namespace zq::fb
