// A Firebird server of the test's own: its folder, its security database,
// its process.
#include "tests/support/OwnFirebirdServer.h"

#include "platform/fbcreate/SqlLiteral.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace zq::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Debian's Firebird 3: the server's files, the server without its guardian,
// and its SQL tool, whose embedded engine makes the security database.
const fs::path FirebirdFiles = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
const char* const ServerProgram = "/usr/sbin/firebird";
const char* const SqlTool = "/usr/bin/isql-fb";

// Long enough for a loaded machine of two cores; a server that starts
// listens within a second or two.
constexpr auto StartLimit = std::chrono::seconds(60);
// SIGTERM ends the server in a moment where it reaches the thread that
// waits for new connections; where another thread takes it, the server
// ends only when that wait's minute is up. It is then killed: its
// databases are written safely as it goes.
constexpr auto EndLimit = std::chrono::seconds(5);

std::string randomText(std::size_t length)
{
    static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    std::random_device random;
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text.push_back(letters[random() % (sizeof letters - 1)]);
    return text;
}

bool portFree(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return free;
}

// A free port below the system's range for outgoing connections, which
// another program's client could take while the server starts; the server
// waits ten seconds a time for a port in use.
int freePort()
{
    std::random_device random;
    for (int tries = 0; tries < 200; ++tries) {
        const int port = 20000 + static_cast<int>(random() % 12000);
        if (portFree(port))
            return port;
    }
    throw std::runtime_error("the own Firebird server found no free port on 127.0.0.1 between 20000 and 32000");
}

// Readable by its owner alone: some hold a password.
void writeFile(const fs::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::trunc);
    std::error_code ec;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ec);
    out << text;
    out.close();
    if (!out || ec)
        throw std::runtime_error("the own Firebird server could not write " + file.string());
}

std::string tail(const fs::path& file)
{
    const std::string text = readFile(file);
    return text.size() > 2000 ? "..." + text.substr(text.size() - 2000) : text;
}

// A child process: its environment and arguments made before the fork, so
// that the child only calls what is safe between fork and exec.
struct Child {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    fs::path folder;  // its working directory, where its core dumps go
    fs::path input;   // its standard input ("/dev/null" where empty)
    fs::path output;  // its standard output and error
};

// The test's environment without what would point the server or its tool
// elsewhere, with its folder as the server's root.
std::vector<std::string> serverEnvironment(const fs::path& root)
{
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("FIREBIRD", 0) != 0 && entry.rfind("ISC_", 0) != 0)
            environment.push_back(entry);
    }
    environment.push_back("FIREBIRD=" + root.string());
    environment.push_back("FIREBIRD_LOCK=" + (root / "lock").string());
    environment.push_back("FIREBIRD_TMP=" + (root / "tmp").string());
    return environment;
}

// Started with the signals as a shell gives them (the test process blocks
// some), core dumps allowed up to the system's limit, and ended with the
// test process whatever ends it (the thread that forks is the test's).
pid_t spawn(const Child& child)
{
    std::vector<char*> argv;
    for (const std::string& a : child.arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : child.environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string input = child.input.empty() ? std::string("/dev/null") : child.input.string();
    rlimit cores{};
    ::getrlimit(RLIMIT_CORE, &cores);
    cores.rlim_cur = cores.rlim_max;
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(127);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction usual{};
    usual.sa_handler = SIG_DFL;
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
        ::sigaction(signalNumber, &usual, nullptr);
    ::setrlimit(RLIMIT_CORE, &cores);
    if (::chdir(child.folder.c_str()) != 0)
        ::_exit(127);
    const int in = ::open(input.c_str(), O_RDONLY);
    const int out = ::open(child.output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (in < 0 || out < 0)
        ::_exit(127);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

// Its wait status once it has ended within `limit`; false where it did not.
bool endedWithin(pid_t pid, std::chrono::seconds limit, int& status)
{
    const auto deadline = Clock::now() + limit;
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR))
            return true;
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string statusWords(int status)
{
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "exit code " + std::to_string(WEXITSTATUS(status));
}

// The socket inodes of TCP connections in the system's tables (IPv4 and
// IPv6) whose port at `end` (1: local, 2: remote) is `port`, in `state`
// (0A listening, 01 established).
std::set<std::string> tcpInodes(int port, int end, const std::string& state)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, ":%04X", port);
    std::set<std::string> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the heading
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, st, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> st >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            const std::string& address = end == 1 ? local : remote;
            if (st == state && address.size() > 5 && address.substr(address.size() - 5) == hex)
                inodes.insert(inode);
        }
    }
    return inodes;
}

// Whether process `pid` holds one of the sockets `inodes`.
bool holdsSocket(pid_t pid, const std::set<std::string>& inodes)
{
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const std::string target = fs::read_symlink(fd.path(), ec).string();
        if (target.rfind("socket:[", 0) == 0 && inodes.count(target.substr(8, target.size() - 9)))
            return true;
    }
    return false;
}

std::string firstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The file the system writes a core of process `pid` of `program` into,
// relative to its working directory where the pattern is: the pattern's
// own name, its process number and program put in; empty where the
// pattern names a program that takes the core, or holds what cannot be
// known here (the time, the host).
std::string coreFile(pid_t pid, const std::string& program)
{
    const std::string pattern = firstLine("/proc/sys/kernel/core_pattern");
    if (pattern.empty() || pattern.front() == '|')
        return {};
    std::string name;
    bool withPid = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            name.push_back(pattern[i]);
            continue;
        }
        const char specifier = i + 1 < pattern.size() ? pattern[++i] : '\0';
        if (specifier == 'p') {
            name += std::to_string(pid);
            withPid = true;
        } else if (specifier == 'e') {
            name += program;
        } else if (specifier == '%') {
            name.push_back('%');
        } else {
            return {};
        }
    }
    if (!withPid && firstLine("/proc/sys/kernel/core_uses_pid") == "1")
        name += "." + std::to_string(pid);
    return name;
}

} // namespace

bool OwnFirebirdServer::keepsCores()
{
    rlimit cores{};
    ::getrlimit(RLIMIT_CORE, &cores);
    return cores.rlim_max != 0 && !coreFile(1, "firebird").empty();
}

OwnFirebirdServer::OwnFirebirdServer()
    : m_folder(fs::temp_directory_path(), "zqownfb"), m_password(randomText(20))
{
    for (const char* dir : {"lock", "tmp", "databases"})
        fs::create_directory(folder() / dir);
    for (const char* part : {"firebird.msg", "intl", "plugins", "lib", "UDF", "plugins.conf", "fbtrace.conf"})
        fs::create_symlink(FirebirdFiles / part, folder() / part);
    writeFile(folder() / "databases.conf",
              "security.db = " + (folder() / "security3.fdb").string() + "\n{\n\tRemoteAccess = false\n}\n");
    writeFile(sysdbaPasswordFile(), m_password + "\n");
    m_port = freePort();
    writeSettings();
    makeSecurityDatabase();
    start(true);
}

OwnFirebirdServer::~OwnFirebirdServer() { end(); }

std::string OwnFirebirdServer::database(const std::string& name) const
{
    return "localhost/" + std::to_string(m_port) + ":" + (folder() / "databases" / name).string();
}

zq::fb::Target OwnFirebirdServer::sysdba(const std::string& name) const
{
    return zq::fb::Target{database(name), "SYSDBA", m_password};
}

void OwnFirebirdServer::writeSettings()
{
    writeFile(folder() / "firebird.conf",
              "RemoteServicePort = " + std::to_string(m_port) + "\nRemoteBindAddress = 127.0.0.1\n"
              "UdfAccess = Restrict UDF\nSecurityDatabase = " + (folder() / "security3.fdb").string() + "\n"
              "AuthServer = Srp\nUserManager = Srp\n");
}

// Made by the embedded engine of the server's SQL tool, which reads the
// server's settings from the same folder.
void OwnFirebirdServer::makeSecurityDatabase()
{
    const fs::path statements = folder() / "security.sql";
    writeFile(statements, "CREATE DATABASE " + zq::fb::SqlLiteral((folder() / "security3.fdb").string()) + ";\n"
                              "CREATE USER SYSDBA PASSWORD " + zq::fb::SqlLiteral(m_password) + " USING PLUGIN Srp;\n"
                              "COMMIT;\n");
    const Child tool{{SqlTool, "-q", "-b", "-user", "SYSDBA"},
                     serverEnvironment(folder()), folder(), statements, folder() / "security.log"};
    const pid_t pid = spawn(tool);
    int status = 0;
    const bool ended = endedWithin(pid, StartLimit, status);
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    fs::remove(statements);
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::exists(folder() / "security3.fdb"))
        throw std::runtime_error("the own Firebird server's security database was not made by " + std::string(SqlTool)
                                 + (ended ? " (" + statusWords(status) + ")" : " within its limit") + ": "
                                 + tail(folder() / "security.log"));
}

void OwnFirebirdServer::start(bool samePort)
{
    // A port taken meanwhile by another program: the server would wait ten
    // seconds a time for it; another is tried.
    for (int tries = 1;; ++tries) {
        if (!samePort || !portFree(m_port)) {
            m_port = freePort();
            writeSettings();
        }
        samePort = false;
        try {
            startOnce();
            return;
        } catch (const std::runtime_error&) {
            if (tries == 3 || portFree(m_port))
                throw;
        }
    }
}

void OwnFirebirdServer::startOnce()
{
    const Child server{{ServerProgram}, serverEnvironment(folder()), folder(), {}, folder() / "server.log"};
    m_pid = spawn(server);
    m_ended = false;
    m_endedByUs = false;
    const auto deadline = Clock::now() + StartLimit;
    while (!holdsSocket(m_pid, tcpInodes(m_port, 1, "0A"))) {
        if (!alive())
            throw std::runtime_error("the own Firebird server ended as it started (" + statusWords(m_status)
                                     + "): " + tail(folder() / "server.log") + tail(folder() / "firebird.log"));
        if (Clock::now() > deadline) {
            end();
            throw std::runtime_error("the own Firebird server did not listen on 127.0.0.1:" + std::to_string(m_port)
                                     + " within " + std::to_string(StartLimit.count()) + " s: "
                                     + tail(folder() / "server.log") + tail(folder() / "firebird.log"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // It changes into a folder of its own (the system's temporary one) as it
    // starts, before it listens.
    std::error_code ec;
    m_workingDirectory = fs::read_symlink("/proc/" + std::to_string(m_pid) + "/cwd", ec);
}

void OwnFirebirdServer::end()
{
    if (!alive())
        return;  // a crash, its core kept
    m_endedByUs = true;
    ::kill(m_pid, SIGCONT);
    ::kill(m_pid, SIGTERM);
    if (!endedWithin(m_pid, EndLimit, m_status)) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &m_status, 0);
    }
    m_ended = true;
}

bool OwnFirebirdServer::alive()
{
    if (!m_ended && ::waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
        m_ended = true;
        if (WIFSIGNALED(m_status) && WCOREDUMP(m_status))
            keepCore();
    }
    return !m_ended;
}

// The core of a crash moved from where the system wrote it (the server's
// working directory is the system's temporary folder) into the server's
// folder, where it goes with the folder.
void OwnFirebirdServer::keepCore()
{
    const std::string name = coreFile(m_pid, "firebird");
    if (name.empty())
        return;
    const fs::path written = fs::path(name).is_absolute() ? fs::path(name) : m_workingDirectory / name;
    const fs::path kept = folder() / ("core." + std::to_string(m_pid));
    std::error_code ec;
    fs::rename(written, kept, ec);
    if (ec && fs::copy_file(written, kept, ec))
        fs::remove(written, ec);
}

bool OwnFirebirdServer::crashed() { return !alive() && !m_endedByUs; }

std::vector<fs::path> OwnFirebirdServer::cores() const
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder()))
        if (entry.is_regular_file() && entry.path().filename().string().rfind("core.", 0) == 0)
            found.push_back(entry.path());
    return found;
}

void OwnFirebirdServer::stop() { ::kill(m_pid, SIGSTOP); }

void OwnFirebirdServer::resume() { ::kill(m_pid, SIGCONT); }

void OwnFirebirdServer::restart()
{
    end();
    start(true);
}

void OwnFirebirdServer::makeLogin(const std::string& login, const std::string& password)
{
    const zq::fb::Target harness = sysdba("harness.fdb");
    zq::fb::FbSession session = fs::exists(folder() / "databases" / "harness.fdb") ? zq::fb::FbSession::attach(harness)
                                                                                   : zq::fb::FbSession::create(harness);
    session.executeLoginStatement("CREATE USER \"" + login + "\" PASSWORD " + zq::fb::SqlLiteral(password),
                                  "making the login " + login);
}

bool OwnFirebirdServer::connectedFrom(pid_t pid) const
{
    return holdsSocket(pid, tcpInodes(m_port, 2, "01"));
}

} // namespace zq::test
