// Reading and caching the settings of the server function libraries.
#include "server/ServerSettings.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>
#include <sys/stat.h>

namespace zq::server {
namespace {

std::string_view trim(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool isOn(std::string_view v)
{
    std::string lower(v);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "on" || lower == "yes" || lower == "true" || lower == "1";
}

// Identity of the file as last read: a change in any of these means re-read.
struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};

    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size
            && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

FileStamp stampOf(const std::string& path)
{
    FileStamp s;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtime = st.st_mtim;
    }
    return s;
}

// Every settings object read stays alive until the library is unloaded: a
// thread may still hold a pointer to an older one, and a new one is made only
// when the file changes. Per-thread copies are plain pointers, so no thread
// exit handler keeps the library from being unloaded.
struct Cache {
    std::mutex mutex;
    std::vector<std::unique_ptr<const ServerSettings>> kept;
    const ServerSettings* settings = nullptr;
    std::string path;
    FileStamp stamp;
    std::chrono::steady_clock::time_point checked{};
};

Cache& cache()
{
    static Cache c;
    return c;
}

// Bumped when the settings change or are forgotten, so that every thread's
// copy is dropped at once: once one caller sees a change, all later callers
// in any thread see it too.
std::atomic<unsigned> g_generation{0};

struct ThreadCopy {
    const ServerSettings* settings = nullptr;
    std::chrono::steady_clock::time_point taken{};
    unsigned generation = 0;
};

// A change reaches every thread within two of these.
constexpr auto kRecheck = std::chrono::milliseconds(500);

const ServerSettings* sharedSettings(std::chrono::steady_clock::time_point now)
{
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    if (c.settings && now - c.checked < kRecheck)
        return c.settings;
    c.checked = now;
    const std::string path = settingsPath();
    const FileStamp stamp = stampOf(path);
    if (c.settings && path == c.path && stamp == c.stamp)
        return c.settings;
    ServerSettings fresh;
    if (stamp.exists) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        fresh = parseSettings(text.str());
    }
    c.kept.push_back(std::make_unique<const ServerSettings>(std::move(fresh)));
    c.settings = c.kept.back().get();
    g_generation.fetch_add(1, std::memory_order_acq_rel);
    c.path = path;
    c.stamp = stamp;
    return c.settings;
}

} // namespace

std::string settingsPath()
{
    if (const char* env = std::getenv("ZQ_SERVER_CONF"); env && *env)
        return env;
    return kDefaultSettingsPath;
}

ServerSettings parseSettings(std::string_view text)
{
    ServerSettings s;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        std::string_view l = trim(line);
        if (l.empty() || l.front() == '#' || l.front() == ';')
            continue;
        const auto eq = l.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view key = trim(l.substr(0, eq));
        const std::string_view value = trim(l.substr(eq + 1));
        if (key == "log_file")
            s.logFile = value;
        else if (key == "log_ifnull")
            s.logIfnull = isOn(value);
        else if (key == "files_base")
            s.filesBase = value;
    }
    // Only an absolute base makes sense for a server process whose working
    // directory nobody chose.
    if (!s.filesBase.empty() && s.filesBase.front() != '/')
        s.filesBase.clear();
    if (!s.logFile.empty() && s.logFile.front() != '/')
        s.logFile.clear();
    return s;
}

const ServerSettings& currentSettings()
{
    thread_local ThreadCopy copy;
    const auto now = std::chrono::steady_clock::now();
    const unsigned generation = g_generation.load(std::memory_order_acquire);
    if (!copy.settings || copy.generation != generation || now - copy.taken >= kRecheck) {
        copy.settings = sharedSettings(now);
        copy.taken = now;
        copy.generation = generation;
    }
    return *copy.settings;
}

void forgetSettings()
{
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    c.settings = nullptr;
    g_generation.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace zq::server
