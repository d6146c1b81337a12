// zqCreateDb started as from a shell for the tests that stop it with real
// signals: no signal blocked, its output (both streams) into a file, no
// terminal to ask on. Header-only.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zq::test {

inline std::filesystem::path CreateDbCommand()
{
    const char* bin = std::getenv("ZQ_BINARY_DIR");
    return std::filesystem::path(bin ? bin : ".") / "bin" / "zqCreateDb";
}

inline std::string ReadText(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Started
{
public:
    using Clock = std::chrono::steady_clock;

    Started(const std::vector<std::string>& arguments, const std::filesystem::path& output) : m_output(output)
    {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, both;
        sigemptyset(&none);
        sigemptyset(&both);
        sigaddset(&both, SIGTERM);
        sigaddset(&both, SIGINT);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &both);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &files, &attributes, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
    }
    ~Started()
    {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    bool Running() const { return m_pid > 0; }
    void Signal(int signalNumber) const { ::kill(m_pid, signalNumber); }
    // Its wait status once it has ended, within `limit`; false where it
    // did not end.
    bool Ended(std::chrono::seconds limit = std::chrono::seconds(300))
    {
        const auto deadline = Clock::now() + limit;
        while (::waitpid(m_pid, &m_status, WNOHANG) == 0) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_ended = true;
        return true;
    }
    int Status() const { return m_status; }
    std::string Output() const { return ReadText(m_output); }

private:
    std::filesystem::path m_output;
    pid_t m_pid = -1;
    int m_status = 0;
    bool m_ended = false;
};

// How often `part` occurs in `text`.
inline std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace zq::test
