// What a creation has made so far, for the line a second signal ends the
// command with: only what is there by this run's doing (the server login
// it made, the empty database that login is made through, the database),
// each with how to remove it. A database the server is making as the signal
// comes is waited for a moment, so that the line says whether it was made. An embedded database is made under another
// name until it is whole (unfinishedFile); a second signal removes that file
// at once, and the file is put under the name asked for only as the very
// last step, without replacing one that appeared there meanwhile.
#pragma once

#include "platform/fbcreate/FbSession.h"

#include <filesystem>
#include <memory>
#include <string>

namespace zq::fb {

// What the line says where the run had made nothing yet.
inline constexpr const char* NothingMadeWords = "nothing it made is left; run the command again";

// The name an embedded database is made under beside `file` until it is
// whole: "<file>.unfinished-<process number>". A creation that was killed
// (SIGKILL, a power cut) may leave it; no other run uses it.
std::filesystem::path unfinishedFile(const std::filesystem::path& file);

class MadeSoFar {
public:
    // Tells the interruptions what a second signal does while it lives.
    MadeSoFar();
    ~MadeSoFar();
    MadeSoFar(const MadeSoFar&) = delete;
    MadeSoFar& operator=(const MadeSoFar&) = delete;

    void loginMade(const std::string& login);
    void loginRemoved();
    // Makes the empty database of the server account a login is made or
    // removed through; throws FbError as FbSession::create does.
    FbSession makeThroughDatabase(const Target& server);
    void throughDatabaseRemoved();
    // Makes the database: on a server it counts once the server has made
    // it; an embedded one's unfinished file from before the engine begins to
    // write it (the file is this run's alone, so a second signal may remove
    // it). Throws FbError as FbSession::create does.
    FbSession makeDatabase(const Target& database);
    void databaseRemoved();
    // The database is whole under the name asked for: nothing is left to
    // remove.
    void databaseWhole(const std::string& name);

    // Puts the whole embedded database, made as `unfinished`, under the
    // name `file`, never over a file that is there: throws FbError where one
    // is, or where the file system renames nothing (the unfinished file is
    // then left to the caller to remove).
    void putInPlace(const std::filesystem::path& unfinished, const std::filesystem::path& file);

private:
    struct State;
    template <typename Change>
    void change(Change&& change);
    FbSession make(const Target& target, bool through);
    std::shared_ptr<State> m_state;
};

} // namespace zq::fb
