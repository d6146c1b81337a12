#include "platform/fbcreate/FbDatabaseCreator.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace zq::fb {

std::vector<std::filesystem::path> schemaScripts(const std::filesystem::path& schemaDir)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(schemaDir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".sql")
            files.push_back(entry.path());
    if (ec)
        throw FbError("schema folder " + schemaDir.string() + ": " + ec.message());
    std::sort(files.begin(), files.end());
    return files;
}

void createDatabase(const Target& target, const std::filesystem::path& schemaDir)
{
    if (!target.isServer()) {
        const std::filesystem::path file(target.database);
        if (std::filesystem::exists(file))
            throw FbError("the database file " + file.string() + " exists already; it is not overwritten");
        if (!file.has_parent_path() || !std::filesystem::is_directory(file.parent_path()))
            throw FbError("the folder of " + file.string() + " does not exist");
    }
    const auto scripts = schemaScripts(schemaDir);
    FbSession session = FbSession::create(target);
    try {
        for (const auto& script : scripts) {
            std::ifstream in(script, std::ios::binary);
            if (!in)
                throw FbError("cannot read " + script.string());
            std::ostringstream text;
            text << in.rdbuf();
            try {
                session.runScript(text.str());
            } catch (const FbError& e) {
                throw FbError(script.filename().string() + ": " + e.what(), e.sqlcode());
            }
        }
    } catch (...) {
        // A half-built database is of no use: remove it.
        try { session.dropDatabase(); } catch (...) {}
        throw;
    }
}

} // namespace zq::fb
