// What a creation made so far, said and partly undone by a second signal.
#include "platform/fbcreate/MadeSoFar.h"

#include "platform/fbcreate/AttachRefusal.h"
#include "platform/fbcreate/FbDatabaseCreator.h"
#include "platform/fbcreate/Interruption.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <vector>

namespace zq::fb {
namespace {

// Renames without ever replacing: where the file system cannot, a second
// name is linked and the first removed, which refuses an existing one too.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

} // namespace

std::filesystem::path unfinishedFile(const std::filesystem::path& file)
{
    return file.string() + ".unfinished-" + std::to_string(::getpid());
}

// Shared with the watching thread, which may still use it as the process
// ends.
struct MadeSoFar::State {
    std::mutex mutex;
    std::string login;
    std::optional<Target> through;
    std::optional<Target> database;
    std::string placed;  // the whole database, under its name

    // On the watching thread: the unfinished file goes, the rest is named.
    std::string atOnce()
    {
        const std::lock_guard lock(mutex);
        if (!placed.empty())
            return "the database " + placed + " had been made whole";
        std::vector<std::string> left;
        if (database && !database->isServer()) {
            std::error_code ignored;
            if (std::filesystem::remove(database->database, ignored) || !std::filesystem::exists(database->database))
                database.reset();
        }
        if (database)
            left.push_back("the database " + database->database + " (" + databaseRemoval(*database) + ")");
        if (through)
            left.push_back("the empty database " + through->database + " the login was made through ("
                           + databaseRemoval(*through) + ")");
        if (!login.empty())
            left.push_back("the server login " + login + " (" + loginRemoval(login) + ")");
        if (left.empty())
            return "nothing it made is left; run the command again";
        std::string words = "what it made may be left: ";
        for (std::size_t i = 0; i < left.size(); ++i)
            words += (i ? ", " : "") + left[i];
        return words + "; then run the command again";
    }
};

MadeSoFar::MadeSoFar() : m_state(std::make_shared<State>())
{
    setEndedAtOnce([state = m_state] { return state->atOnce(); });
}

MadeSoFar::~MadeSoFar() { setEndedAtOnce({}); }

template <typename Change>
void MadeSoFar::change(Change&& change)
{
    const std::lock_guard lock(m_state->mutex);
    change(*m_state);
}

void MadeSoFar::loginMade(const std::string& login) { change([&](State& s) { s.login = login; }); }
void MadeSoFar::loginRemoved() { change([](State& s) { s.login.clear(); }); }
void MadeSoFar::throughDatabaseMade(const Target& server) { change([&](State& s) { s.through = server; }); }
void MadeSoFar::throughDatabaseRemoved() { change([](State& s) { s.through.reset(); }); }
void MadeSoFar::databaseMade(const Target& database) { change([&](State& s) { s.database = database; }); }
void MadeSoFar::databaseRemoved() { change([](State& s) { s.database.reset(); }); }
void MadeSoFar::databaseWhole(const std::string& name)
{
    change([&](State& s) {
        s.database.reset();
        s.placed = name;
    });
}

void MadeSoFar::putInPlace(const std::filesystem::path& unfinished, const std::filesystem::path& file)
{
    const std::lock_guard lock(m_state->mutex);
    if (const int error = renameNoReplace(unfinished, file); error == EEXIST)
        throw FbError(existingDatabaseFile(file.string()) + " (it appeared there while this one was made)");
    else if (error != 0)
        throw FbError("the database made as " + unfinished.string() + " cannot be renamed to " + file.string() + ": "
                      + std::strerror(error));
    m_state->database.reset();
    m_state->placed = file.string();
}

} // namespace zq::fb
