// A Firebird server of a test's own, in a folder of the test's temporary
// home: a free port on 127.0.0.1, a lock folder and a security database of
// its own, whose SYSDBA has a password of its own. It runs without its
// guardian, so that a crash is its process ending, and as the user who
// runs the tests. A test can stop it (a server that never answers), resume
// and restart it, and tell whether it crashed; the core of a crash is moved
// into its folder where the system writes cores as files. Ended and removed
// with its folder when the object goes.
#pragma once

#include "platform/fbcreate/FbSession.h"
#include "tests/support/TempDir.h"

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zq::test {

class OwnFirebirdServer {
public:
    // Throws std::runtime_error saying why where the server does not start
    // within a minute.
    OwnFirebirdServer();
    ~OwnFirebirdServer();
    OwnFirebirdServer(const OwnFirebirdServer&) = delete;
    OwnFirebirdServer& operator=(const OwnFirebirdServer&) = delete;

    int port() const { return m_port; }
    pid_t pid() const { return m_pid; }
    const std::filesystem::path& folder() const { return m_folder.path(); }
    // A database of this server by name: "localhost/<port>:<folder>/databases/<name>".
    std::string database(const std::string& name) const;
    // The database as SYSDBA of this server.
    zq::fb::Target sysdba(const std::string& name) const;
    // SYSDBA's password in a file of its own (0600), as a command reads it.
    std::filesystem::path sysdbaPasswordFile() const { return folder() / "sysdba.password"; }
    // A login of this server (CREATE USER as SYSDBA).
    void makeLogin(const std::string& login, const std::string& password);
    // Whether process `pid` holds a connection to this server.
    bool connectedFrom(pid_t pid) const;

    // Whether the server's process still runs (a stopped one does).
    bool alive();
    // Whether it ended otherwise than by this object (a crash).
    bool crashed();
    // The wait status it ended with (crashed()).
    int endStatus() const { return m_status; }
    // The cores of its crashes, kept in its folder.
    std::vector<std::filesystem::path> cores() const;
    // Whether the system writes a crashed process's core as a file that the
    // server may write (not to a program, and not of size 0), so that it
    // can be kept.
    static bool keepsCores();

    // SIGSTOP: the server keeps its connections and answers nothing.
    void stop();
    // SIGCONT: it goes on where it stopped.
    void resume();
    // Ended and started again, on the same port where it is still free; its
    // databases stay.
    void restart();

private:
    void writeSettings();
    void makeSecurityDatabase();
    void start(bool samePort);
    void startOnce();
    void end();
    void keepCore();

    TempDir m_folder;
    std::string m_password;
    int m_port = 0;
    pid_t m_pid = -1;
    std::filesystem::path m_workingDirectory;  // the server's own: where a relative core goes
    bool m_ended = true;
    bool m_endedByUs = true;
    int m_status = 0;
};

} // namespace zq::test
