// Databases cut short, made as a creation leaves them.
#include "tests/support/HalfMadeDatabase.h"

#include "platform/fbcreate/SchemaScripts.h"
#include "platform/fbcreate/WholeDatabase.h"
#include "tests/support/ScratchDatabase.h"

#include <fstream>

namespace zq::test {

// Writes, under a target's database name, either a plain file or a database the engine creates and
// that is then left partly built, and lists the kinds for tests to loop over. The name switch and
// the two lists are kept by hand, so a new enumerator has to be entered in the switch and in each
// list it belongs to.
const char* HalfMadeName(HalfMade kind)
{
    switch (kind) {
    case HalfMade::EmptyFile: return "an empty file";
    case HalfMade::NoDatabase: return "a file that is no database";
    case HalfMade::EngineOnly: return "the engine's empty database";
    case HalfMade::ScriptsHalfRun: return "a creation cut short in its scripts";
    }
    return "";
}

const std::vector<HalfMade>& HalfMadeKinds()
{
    static const std::vector<HalfMade> kinds{HalfMade::EmptyFile, HalfMade::NoDatabase, HalfMade::EngineOnly,
                                             HalfMade::ScriptsHalfRun};
    return kinds;
}

const std::vector<HalfMade>& HalfMadeServerKinds()
{
    static const std::vector<HalfMade> kinds{HalfMade::EngineOnly, HalfMade::ScriptsHalfRun};
    return kinds;
}

void MakeHalfMadeDatabase(HalfMade kind, const zq::fb::Target& target)
{
    if (kind == HalfMade::EmptyFile || kind == HalfMade::NoDatabase) {
        // Opening the stream creates or truncates the file, so the empty kind needs no write.
        std::ofstream file(target.database, std::ios::binary);
        if (kind == HalfMade::NoDatabase)
            for (int line = 0; line < 2000; ++line)
                file << "not a database, line " << line << '\n';
        return;
    }
    zq::fb::FbSession session = zq::fb::FbSession::create(target);
    if (kind == HalfMade::ScriptsHalfRun) {
        session.execute(zq::fb::markCreationStatement());
        const auto scripts = zq::fb::schemaScripts(schemaDir());
        // The range takes the first four scripts, so the list must hold at least that many.
        zq::fb::runScripts(session, {scripts.begin(), scripts.begin() + 4});
    }
}

} // namespace zq::test
