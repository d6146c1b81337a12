// What a creation made so far, said and partly undone by a second signal.
#include "platform/fbcreate/MadeSoFar.h"

#include "platform/fbcreate/AttachRefusal.h"
#include "platform/fbcreate/FbDatabaseCreator.h"
#include "platform/fbcreate/Interruption.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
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

// How long a second signal waits for the server's answer to a database it
// is making, so as to say whether it made it.
constexpr std::chrono::seconds AnswerWait{3};

// Shared with the watching thread, which may still use it as the process
// ends.
struct MadeSoFar::State {
    std::mutex mutex;
    std::condition_variable answered;
    std::string login;
    std::optional<Target> through;
    std::optional<Target> database;
    // A database the server is making now; `makingThrough`: the empty one a
    // login is made through.
    std::optional<Target> making;
    bool makingThrough = false;
    std::string placed;  // the whole database, under its name

    std::string throughWords(const Target& server) const
    {
        return "the empty database " + server.database + " the login was made through";
    }

    // On the watching thread: the unfinished file goes, the rest is named.
    std::string atOnce()
    {
        std::unique_lock lock(mutex);
        answered.wait_for(lock, AnswerWait, [this] { return !making; });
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
            left.push_back(throughWords(*through) + " (" + databaseRemoval(*through) + ")");
        if (making)
            left.push_back((makingThrough ? throughWords(*making) : "the database " + making->database)
                           + ", if the server made it as this ended (it had not answered yet; only if it was not "
                             "there before, " + databaseRemoval(*making) + ")");
        if (!login.empty())
            left.push_back("the server login " + login + " (" + loginRemoval(login) + ")");
        if (left.empty())
            return NothingMadeWords;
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
void MadeSoFar::throughDatabaseRemoved() { change([](State& s) { s.through.reset(); }); }
void MadeSoFar::databaseRemoved() { change([](State& s) { s.database.reset(); }); }
void MadeSoFar::databaseWhole(const std::string& name)
{
    change([&](State& s) {
        s.database.reset();
        s.placed = name;
    });
}

FbSession MadeSoFar::make(const Target& target, bool through)
{
    change([&](State& s) {
        if (target.isServer()) {
            s.making = target;
            s.makingThrough = through;
        } else {
            s.database = target;
        }
    });
    const auto answer = [&](bool made) {
        change([&](State& s) {
            if (made && s.making)
                (through ? s.through : s.database) = target;
            s.making.reset();
        });
        m_state->answered.notify_all();
    };
    try {
        FbSession session = FbSession::create(target);
        answer(true);
        return session;
    } catch (...) {
        answer(false);
        throw;
    }
}

FbSession MadeSoFar::makeThroughDatabase(const Target& server) { return make(server, true); }
FbSession MadeSoFar::makeDatabase(const Target& database) { return make(database, false); }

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
