// zqCreateDb started as from a shell for the tests that stop it with real
// signals: no signal blocked or ignored, its output into files, no terminal
// to ask on, or a pseudo-terminal of its own as a user's, which the test may
// close as a user closes a terminal window. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <termios.h>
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

class Started;

// A pseudo-terminal as a user's: the command's terminal, its settings read
// back here through a descriptor of the test's own, which keeps it after
// the command has ended.
class Terminal {
public:
    Terminal()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        m_name = ::ptsname(m_master);
        m_slave = ::open(m_name.c_str(), O_RDWR | O_NOCTTY);
    }
    ~Terminal()
    {
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_master >= 0)
            ::close(m_master);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool Open() const { return m_slave >= 0; }
    const std::string& Name() const { return m_name; }
    bool Echoes() const
    {
        termios settings{};
        return ::tcgetattr(m_slave, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
    }
    // What the command wrote to it so far.
    std::string Written()
    {
        pollfd readable{m_master, POLLIN, 0};
        while (m_master >= 0 && ::poll(&readable, 1, 0) > 0 && (readable.revents & POLLIN)) {
            char buffer[512];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            m_written.append(buffer, static_cast<std::size_t>(n));
        }
        return m_written;
    }
    // The terminal window closed under `session`, which runs on it as its
    // session's leader: the master goes (the kernel hangs the terminal up
    // and sends the leader SIGHUP), then the SIGHUPs a closed terminal
    // brings: the shell's, passed on to its job, and the kernel's as the
    // session ends about 15 ms later. Nothing written after can be read.
    void Close(const Started& session);

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_name;
    std::string m_written;
};

class Started
{
public:
    using Clock = std::chrono::steady_clock;

    struct Options {
        std::filesystem::path output;  // stdout, and stderr where `errors` is empty
        std::filesystem::path errors;  // stderr on its own
        std::filesystem::path folder;  // its working directory; the test's where empty
        // A pseudo-terminal's slave (ptsname): its standard streams and, in
        // a session of its own, its controlling terminal, as a user's shell
        // gives it; `output` and `errors` are then not used.
        std::string terminal;
    };

    Started(const std::vector<std::string>& arguments, const std::filesystem::path& output)
        : Started(arguments, Options{output, {}, {}, {}})
    {
    }

    Started(const std::vector<std::string>& arguments, const Options& options) : m_options(options)
    {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (!options.folder.empty())
            posix_spawn_file_actions_addchdir_np(&files, options.folder.c_str());
        if (!options.terminal.empty()) {
            // Opened after setsid: it becomes the controlling terminal.
            flags |= POSIX_SPAWN_SETSID;
            posix_spawn_file_actions_addopen(&files, STDIN_FILENO, options.terminal.c_str(), O_RDWR, 0);
            posix_spawn_file_actions_adddup2(&files, STDIN_FILENO, STDOUT_FILENO);
            posix_spawn_file_actions_adddup2(&files, STDIN_FILENO, STDERR_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, options.output.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (options.errors.empty())
                posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
            else
                posix_spawn_file_actions_addopen(&files, STDERR_FILENO, options.errors.c_str(),
                                                 O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        sigset_t none, usual;
        sigemptyset(&none);
        sigemptyset(&usual);
        for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
            sigaddset(&usual, signalNumber);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &usual);
        posix_spawnattr_setflags(&attributes, flags);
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
    pid_t Pid() const { return m_pid; }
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
    // Whether its main thread blocks `signalNumber` now. zqCreateDb blocks
    // the signals it reads itself from its preinit array on; before that,
    // while the system still loads it, one ends it as it ends any program
    // that has not started yet.
    bool Blocks(int signalNumber) const
    {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigBlk:", 0) == 0)
                return (std::stoull(line.substr(7), nullptr, 16) >> (signalNumber - 1) & 1) != 0;
        return false;
    }
    int Status() const { return m_status; }
    // Exit code 1, as the command ends on an error or an interruption.
    bool Failed() const { return WIFEXITED(m_status) && WEXITSTATUS(m_status) == 1; }
    bool Succeeded() const { return WIFEXITED(m_status) && WEXITSTATUS(m_status) == 0; }
    std::string Output() const { return ReadText(m_options.output); }
    std::string Errors() const { return ReadText(m_options.errors); }

private:
    Options m_options;
    pid_t m_pid = -1;
    int m_status = 0;
    bool m_ended = false;
};

inline void Terminal::Close(const Started& session)
{
    ::close(m_master);
    m_master = -1;
    session.Signal(SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(15));  // as the kernel's follows the shell's
    session.Signal(SIGHUP);
}

// How often `part` occurs in `text`.
inline std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The signal as the command names it.
inline std::string SignalWords(int signalNumber)
{
    switch (signalNumber) {
    case SIGINT: return "Ctrl+C (SIGINT)";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return "signal " + std::to_string(signalNumber);
    }
}

// Sends the running command, after `after`, two signals in a row: the
// second ends it at once. `said` is its output: one line of its own, and it
// ended by itself, not by a signal.
inline void SignalledTwice(Started& run, std::chrono::milliseconds after, std::string& said)
{
    ASSERT_TRUE(run.Running());
    std::this_thread::sleep_for(after);  // the moment chosen, not a wait for a state
    run.Signal(SIGTERM);
    run.Signal(SIGINT);
    ASSERT_TRUE(run.Ended());
    said = run.Output();
    ASSERT_TRUE(WIFEXITED(run.Status())) << "ended by signal " << WTERMSIG(run.Status()) << ": " << said;
    EXPECT_NE(WEXITSTATUS(run.Status()), 0) << said;
    EXPECT_EQ(Count(said, "\n"), 1u) << said;
    EXPECT_EQ(said.rfind("zqCreateDb: ended at once by a second ", 0), 0u) << said;
}

} // namespace zq::test
