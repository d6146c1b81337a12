// zqCreateDb: creates a new, ready zqDesk database (an embedded file or a
// database on a server) from the schema scripts, with its first
// administrator. Passwords are asked on the terminal without echo or read
// from a file; they are never taken from the command line.
#include "platform/fbcreate/CallWatchdog.h"
#include "platform/fbcreate/DatabaseUpgrade.h"
#include "platform/fbcreate/FbDatabaseCreator.h"
#include "platform/fbcreate/Interruption.h"
#include "platform/fbcreate/MadeSoFar.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// Turns a command line into one creation or one upgrade of a database and reports the outcome in
// words and an exit code. The parsed arguments go to run, which hands an upgrade to its own
// function and otherwise gathers the logins and passwords a creation needs. Both paths refuse
// options they would not use before they read or ask for a password, and only then call
// createDatabase or upgradeDatabase. Errors travel as exceptions up to main, which keeps a wrong
// command line apart from work that failed. Signals are blocked before main runs and watched from
// its first call on; interruption() then tells an interrupted run from one that failed by itself.
const char* const kUsage =
    "usage: zqCreateDb [options] DATABASE\n"
    "\n"
    "Creates a new zqDesk database. DATABASE is a file path (an embedded database)\n"
    "or HOST:PATH (a database on a Firebird server, PATH as the server sees it).\n"
    "An existing database is never overwritten.\n"
    "\n"
    "  --admin NAME                 login of the first administrator (required);\n"
    "                               on a server it owns the new database\n"
    "  --password-file FILE         read the administrator's password from FILE;\n"
    "                               otherwise it is asked for\n"
    "  --existing-login             the administrator's server login exists already\n"
    "  --server-user NAME           server account that makes a new login\n"
    "                               (default SYSDBA)\n"
    "  --server-password-file FILE  its password; otherwise it is asked for\n"
    "  --database-number N          this database's number, DBID (default 1)\n"
    "  --schema DIR                 schema scripts (default: schema next to this program)\n"
    "  --upgrade                    bring an existing DATABASE up to date instead:\n"
    "                               the schema steps it lacks, each once in one\n"
    "                               transaction, then the upgrade scripts again, as the\n"
    "                               login --admin, or else the server account\n"
    "                               (--server-user, default SYSDBA), which must be\n"
    "                               SYSDBA or the database's owner; its password\n"
    "                               from --password-file or --server-password-file,\n"
    "                               or asked for. It runs alone: not while others\n"
    "                               are connected, and meanwhile the database is\n"
    "                               shut to every other connection (after a run\n"
    "                               that stopped, until one finishes). Ctrl+C\n"
    "                               stops it cleanly: run it again to go on\n"
    "  -h, --help                   this text\n"
    "\n"
    "A password file holds the password on its first line, or is a file of\n"
    "assignments such as Debian's /etc/firebird/3.0/SYSDBA.password (comment lines,\n"
    "ISC_USER=..., ISC_PASSWORD=\"...\"), whose ISC_PASSWORD is read. An embedded\n"
    "database needs no password: its administrator is the login name used when it\n"
    "is opened. An option the chosen command does not use is refused.\n"
    "\n"
    "The countries of ISO 3166-1 are read from the iso-codes package\n"
    "(/usr/share/iso-codes/json/iso_3166-1.json); without that file the database\n"
    "is made without countries and a warning says so. They are placed in the\n"
    "regions (continents and oceans) the time-zone table of the tzdata package\n"
    "names (/usr/share/zoneinfo/zone.tab); without it they are all under Other\n"
    "and a warning says so.\n";

// The command line as given, with no defaults filled in. The optional members keep "not given"
// apart from "given with the default value": --database-number 1 is still refused with --upgrade,
// although 1 is what a creation would use anyway. Defaults are applied where the values are used.
struct Arguments {
    std::string database;
    std::string admin;
    std::optional<std::filesystem::path> passwordFile;
    bool existingLogin = false;
    std::optional<std::string> serverUser; // SYSDBA where not given
    std::optional<std::filesystem::path> serverPasswordFile;
    std::optional<int> databaseNumber;     // 1 where not given
    std::optional<std::filesystem::path> schemaDir;
    bool upgrade = false;

    std::string serverAccount() const { return serverUser.value_or("SYSDBA"); }
};

// A command line that cannot be carried out, thrown by parse and by the refusals that run after
// it. An empty message is no error but the request for help; main tells the two apart by the first
// character of what().
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the arguments from left to right, so the first problem met is the one reported, and -h
// counts only if nothing before it was wrong. Whether options fit together is not checked here but
// in the refuseUnused functions, once it is known whether the database is on a server. A
// --password=... argument is caught ahead of the general unknown-option branch, because that one
// repeats the argument in its message and would print the password.
Arguments parse(int argc, char** argv)
{
    Arguments a;
    // Takes the argument after the option and moves the caller's index onto it, which is why i is
    // passed by reference: the loop's own ++i then steps past the value instead of reading it as
    // an option or as DATABASE.
    auto value = [&](int& i, const std::string& opt) -> std::string {
        if (i + 1 >= argc)
            throw UsageError(opt + " needs a value");
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help")
            throw UsageError("");
        else if (arg == "--admin")
            a.admin = value(i, arg);
        else if (arg == "--password-file")
            a.passwordFile = value(i, arg);
        else if (arg == "--existing-login")
            a.existingLogin = true;
        else if (arg == "--upgrade")
            a.upgrade = true;
        else if (arg == "--server-user")
            a.serverUser = value(i, arg);
        else if (arg == "--server-password-file")
            a.serverPasswordFile = value(i, arg);
        else if (arg == "--schema")
            a.schemaDir = value(i, arg);
        else if (arg == "--database-number") {
            const std::string v = value(i, arg);
            char* end = nullptr;
            // strtol reports overflow only through errno and never clears it, so a value left by
            // an earlier call would make a good number look bad.
            errno = 0;
            const long n = std::strtol(v.c_str(), &end, 10);
            // The whole text must be a number: for "12x" strtol stops at the x, so *end is not
            // zero and the value is refused. The upper bound is the largest 32-bit int, which
            // keeps the cast below from changing the number.
            if (v.empty() || *end || errno || n < 1 || n > 2147483647L)
                throw UsageError("--database-number needs a number from 1 to 2147483647");
            a.databaseNumber = static_cast<int>(n);
        } else if (arg == "--password" || arg.rfind("--password=", 0) == 0)
            throw UsageError("passwords are not taken from the command line; use --password-file or answer the prompt");
        else if (!arg.empty() && arg[0] == '-')
            throw UsageError("unknown option " + arg);
        else if (a.database.empty())
            a.database = arg;
        else
            throw UsageError("only one DATABASE may be given");
    }
    if (a.database.empty())
        throw UsageError("DATABASE is missing");
    // An upgrade can do without --admin because it falls back on the server account; a creation
    // has no such default for its administrator.
    if (a.admin.empty() && !a.upgrade)
        throw UsageError("--admin is missing");
    return a;
}

// One option for refuseGiven: whether the user gave it, and its spelling for the message. The
// optional members need an explicit bool(...) here, since std::optional does not convert to bool
// by itself in an initializer.
struct GivenOption {
    bool given;
    const char* name;
};

// An option the command would not use is refused rather than passed over.
void refuseGiven(std::initializer_list<GivenOption> options, const std::string& why)
{
    // Only the first given option in list order is named; a user who gave two unused ones meets
    // the second on the next try.
    for (const GivenOption& option : options)
        if (option.given)
            throw UsageError(std::string(option.name) + " is not used: " + why);
}

// The options an upgrade uses: one login (--admin, or else the server
// account) and its password from one file.
void refuseUnusedInUpgrade(const Arguments& a, bool server)
{
    refuseGiven({{a.existingLogin, "--existing-login"}}, "--upgrade makes no login");
    refuseGiven({{bool(a.databaseNumber), "--database-number"}}, "--upgrade keeps the database's number");
    // Tested ahead of the server check, so it holds for an embedded database too. Past this point
    // a given --admin means that serverUser is empty and serverAccount() is SYSDBA.
    if (!a.admin.empty() && a.serverUser)
        throw UsageError("--upgrade runs as one login: give --admin or --server-user, not both");
    if (!server) {
        refuseGiven({{bool(a.passwordFile), "--password-file"},
                     {bool(a.serverPasswordFile), "--server-password-file"},
                     {bool(a.serverUser), "--server-user"}},
                    "an embedded database has no server account and asks for no password (--admin names its login)");
        return;
    }
    if (a.passwordFile && a.serverPasswordFile)
        throw UsageError("--upgrade runs as one login: give its password with --password-file or "
                         "--server-password-file, not both");
    // Without --admin the upgrade runs as the server account, and either password file can hold
    // its password; upgrade() takes whichever was given.
    if (a.admin.empty())
        return;
    const std::string login = zq::fb::normalizedLogin(a.admin);
    // The server account's password file fits only if --admin names that same account. With
    // --admin SYSDBA it is accepted; with --admin ANNA it is refused, as it would offer one
    // login's password for another. Both names go through normalizedLogin so that they are
    // compared in the form the login is later used in.
    if (login != zq::fb::normalizedLogin(a.serverAccount()))
        refuseGiven({{bool(a.serverPasswordFile), "--server-password-file"}},
                    "it holds the server account's password, but this upgrade runs as --admin " + login
                        + ": give that login's password with --password-file");
}

// The options a new database uses: on a server the server account's only
// where it makes the administrator's login or is the administrator.
void refuseUnusedInCreation(const Arguments& a, bool server)
{
    if (!server) {
        refuseGiven({{bool(a.passwordFile), "--password-file"},
                     {bool(a.serverPasswordFile), "--server-password-file"},
                     {bool(a.serverUser), "--server-user"},
                     {a.existingLogin, "--existing-login"}},
                    "an embedded database has no server logins and asks for no password");
        return;
    }
    const std::string admin = zq::fb::normalizedLogin(a.admin);
    // The administrator is the server account itself, so one password serves for both and two
    // files could contradict each other. --existing-login is let through here: run() tests for
    // this case first and asks for the same password with or without it.
    if (admin == zq::fb::normalizedLogin(a.serverAccount())) {
        if (a.passwordFile && a.serverPasswordFile)
            throw UsageError("the administrator " + admin + " is the server account: give its password once, with "
                             "--password-file or --server-password-file");
        return;
    }
    // Where neither case applies, the server account makes a new login, and both accounts' options
    // and password files have a use, so nothing is refused.
    if (a.existingLogin)
        refuseGiven({{bool(a.serverPasswordFile), "--server-password-file"}, {bool(a.serverUser), "--server-user"}},
                    "with --existing-login the login " + admin + " makes the database alone");
}

// A line of a file without the carriage return of a Windows line end.
bool readLine(std::istream& in, std::string& line)
{
    if (!std::getline(in, line))
        return false;
    // getline leaves the carriage return in the line, and it would otherwise become an invisible
    // last character of the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

// A password file: the password on its first line, or, in a file of shell
// assignments as Debian keeps /etc/firebird/3.0/SYSDBA.password (comments,
// ISC_USER=..., ISC_PASSWORD="..."), the value of ISC_PASSWORD.
std::string readPasswordFile(const std::filesystem::path& file)
{
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("cannot read the password file " + file.string());
    std::string first;
    readLine(in, first);
    // An empty file and a blank first line end here alike; later lines are not searched for a
    // password.
    if (first.empty())
        throw std::runtime_error("the password file " + file.string() + " holds no password");
    // Only a first line starting with # or ISC_ makes the file count as assignments. A plain
    // password that starts with ISC_ therefore has to be written as an ISC_PASSWORD= line.
    if (first.front() != '#' && first.rfind("ISC_", 0) != 0)
        return first;
    const std::string key = "ISC_PASSWORD=";
    // Starts with the line already read and goes on until a read fails. A last line without a line
    // end still counts, because getline then sets only the end-of-file state and not the failure
    // that fail() looks for.
    for (std::string line = first; !in.fail(); readLine(in, line)) {
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        // Removes one pair of matching quotes: "ab" has four characters, and substr(1, 2) leaves
        // ab. The size test keeps a lone quote, which is its own front and back, from being taken
        // for a pair.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (value.empty())
            break;
        return value;
    }
    // A password that only looks like a comment.
    if (first.front() == '#')
        return first;
    throw std::runtime_error("the password file " + file.string() + " holds no ISC_PASSWORD= line with a password");
}

// Reads one line from the terminal with echo off. Ctrl+C, SIGTERM, SIGHUP or
// SIGQUIT at the prompt puts the terminal back and ends the command.
std::string askPassword(const std::string& prompt)
{
    // Both the prompt and the echo setting need a terminal. Under a pipe or a scheduled job the
    // command fails here with advice instead of reading a password from whatever standard input
    // holds.
    if (!::isatty(STDIN_FILENO))
        throw std::runtime_error("no terminal to ask for the password; give a password file");
    // The prompt goes to standard error, so it stays visible when standard output is redirected.
    std::cerr << prompt << std::flush;
    termios saved{};
    ::tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    // Only the echo is switched off; line editing and the keys that raise signals keep working at
    // the prompt.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // Set before the echo goes off, so that there is no moment in which a signal could end the
    // command and leave the terminal silent. The saved settings are captured by copy, so the
    // action does not depend on this function's local variables.
    zq::fb::setInterruptAction([saved] {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        const std::string said = "\nzqCreateDb: interrupted by " + zq::fb::interruptionName() + "; nothing was done\n";
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, said.data(), said.size());
        // Ends the process without running destructors or exit handlers, while the main thread may
        // still be waiting in getline. The message is written with write() just before, since
        // nothing would flush a stream's buffer after this.
        std::_Exit(1);
    });
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    std::string line;
    // An end of input leaves the line empty. newPassword refuses that; the other callers pass the
    // empty password on.
    std::getline(std::cin, line);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // Cleared only after the terminal has its echo back. Left in place, the action would meet a
    // signal during the later work by ending the process at once and claiming that nothing was
    // done.
    zq::fb::setInterruptAction({});
    // The user's Enter was not echoed, so the next output would otherwise continue on the prompt's
    // line.
    std::cerr << '\n';
    return line;
}

// For a login that is about to be made: a typing mistake would become its password unnoticed,
// hence the second prompt. Passwords of logins that exist already are asked for once.
std::string newPassword(const std::string& who)
{
    const std::string first = askPassword("Password for " + who + ": ");
    if (first.empty())
        throw std::runtime_error("the password must not be empty");
    if (askPassword("Password for " + who + " again: ") != first)
        throw std::runtime_error("the two passwords differ");
    return first;
}

std::filesystem::path programDir()
{
    // The link names the running executable itself, so the schema directory beside it is found
    // whatever the working directory or the way the command was called. The error_code form does
    // not throw; if the link cannot be read, the current directory stands in.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

// A signal that came once the work was done: said, and the command ends as
// interrupted all the same.
int interruptedAtTheEnd(const std::string& done)
{
    // Zero means that no signal came. Otherwise the exit code is 1 although the work is complete,
    // so a calling script has to read the message on standard error to learn that the database is
    // ready.
    if (zq::fb::interruption() == 0)
        return 0;
    std::cerr << "zqCreateDb: interrupted by " << zq::fb::interruptionName() << " as it ended; " << done << '\n';
    return 1;
}

// An interrupted creation, once it has removed what it made: said as
// interrupted, with what it could not remove.
std::string notMade(const std::string& database, const std::vector<std::string>& leftBehind)
{
    // Call this only after interruption() has reported a signal, since the sentence names it. Each
    // thing left behind follows on a line of its own.
    std::string said = "interrupted by " + zq::fb::interruptionName() + ": " + database + " was not made; ";
    if (leftBehind.empty())
        return said + "nothing was left behind";
    said += "not all it made could be removed again:";
    for (const std::string& left : leftBehind)
        said += "\n" + left;
    return said;
}

int upgrade(const Arguments& a)
{
    zq::fb::Target target;
    target.database = a.database;
    // The upgrade's hold keeps them current from its first look on.
    zq::fb::setEndedAtOnce([] { return std::string("nothing was changed"); });
    refuseUnusedInUpgrade(a, target.isServer());
    // --admin decides the login if given, else the server account. An embedded database without
    // --admin is thus upgraded as SYSDBA, since --server-user was refused for it above.
    target.user = zq::fb::normalizedLogin(a.admin.empty() ? a.serverAccount() : a.admin);
    if (target.isServer()) {
        const auto& file = a.passwordFile ? a.passwordFile : a.serverPasswordFile;
        target.password = file ? readPasswordFile(*file) : askPassword("Password of " + target.user + ": ");
    }
    const std::filesystem::path schema = a.schemaDir ? *a.schemaDir : programDir() / "schema";
    const zq::fb::UpgradeReport report = zq::fb::upgradeDatabase(target, schema);
    for (const std::string& warning : report.warnings)
        std::cerr << "zqCreateDb: warning: " << warning << '\n';
    // The line is put together in parts: with steps 3 to 5 it ends in "(schema step 3 to 5)", and
    // the words about the earlier upgrade come before the closing bracket only where resumedBegun
    // is not empty.
    std::cout << "Upgraded " << a.database << " (schema step " << report.fromStep << " to " << report.toStep;
    if (!report.resumedBegun.empty())
        std::cout << ", finishing the upgrade begun " << report.resumedBegun << " that had stopped";
    std::cout << ")\n";
    for (const std::string& note : report.notes)
        std::cout << note << '\n';
    return interruptedAtTheEnd("the upgrade had finished and the database is open to everyone");
}

int run(const Arguments& a)
{
    if (a.upgrade)
        return upgrade(a);
    // Until the creation says what it has made.
    zq::fb::setEndedAtOnce([] { return zq::fb::NothingMadeWords; });
    zq::fb::Target target;
    target.database = a.database;
    refuseUnusedInCreation(a, target.isServer());
    zq::fb::CreateOptions options;
    options.adminName = zq::fb::normalizedLogin(a.admin);
    options.useExistingLogin = a.existingLogin;
    options.databaseNumber = a.databaseNumber.value_or(1);

    if (target.isServer()) {
        target.user = zq::fb::normalizedLogin(a.serverAccount());
        // A lambda, so that the password is read or asked for only in the branches that need it;
        // with --existing-login for another account the user is not asked for it.
        auto serverPassword = [&] {
            return a.serverPasswordFile ? readPasswordFile(*a.serverPasswordFile)
                                        : askPassword("Password of the server account " + target.user + ": ");
        };
        // Tested before existingLogin, so an administrator who is the server account takes this
        // branch even with --existing-login. Only target.password is filled then, and
        // options.adminPassword stays as it was.
        if (options.adminName == target.user) {
            // The server account itself becomes the administrator; its
            // password is the administrator's too.
            target.password = a.passwordFile ? readPasswordFile(*a.passwordFile) : serverPassword();
        } else if (a.existingLogin) {
            // The database is made by the existing login alone.
            options.adminPassword = a.passwordFile ? readPasswordFile(*a.passwordFile)
                                                   : askPassword("Password of " + options.adminName + ": ");
        } else {
            // The server account makes the new login.
            target.password = serverPassword();
            // Comes after the server account's password, so on a terminal the user answers for the
            // existing account first and then chooses the new login's password.
            options.adminPassword = a.passwordFile ? readPasswordFile(*a.passwordFile) : newPassword(options.adminName);
        }
    } else {
        target.user = options.adminName;
    }
    const std::filesystem::path schema = a.schemaDir ? *a.schemaDir : programDir() / "schema";
    // Wrapped in a lambda called on the spot, so that report can be const although it is filled
    // inside a try block.
    const zq::fb::CreateReport report = [&] {
        try {
            return zq::fb::createDatabase(target, schema, options);
        } catch (const zq::fb::CreationFailed& e) {
            // Without a signal this is an ordinary failure and goes on to main unchanged, with its
            // own message.
            if (zq::fb::interruption() == 0)
                throw;
            // An exception thrown from one handler is not caught by the next handler of the same
            // try, so this text reaches main as it is and is not replaced by the one below.
            throw std::runtime_error(notMade(a.database, e.leftBehind()));
        } catch (const std::exception&) {
            // Stopped before it made anything.
            if (zq::fb::interruption() != 0)
                throw std::runtime_error(notMade(a.database, {}));
            throw;
        }
    }();
    for (const std::string& warning : report.warnings)
        std::cerr << "zqCreateDb: warning: " << warning << '\n';
    std::cout << "Created " << a.database << " (database number " << options.databaseNumber << ", administrator "
              << options.adminName << ", " << report.countries << " countries in " << report.regions << " regions)\n";
    return interruptedAtTheEnd("the database was made");
}

} // namespace

// The signals blocked before any library of the program initialises
// itself: one that comes while the program loads waits for the watch that
// main starts, instead of ending the process unsaid.
extern "C" void blockInterruptionsEarly(int, char**, char**) { zq::fb::blockInterruptions(); }
// On Linux the functions in .preinit_array run before the constructors of the executable and of
// its shared libraries. What is called from here must therefore not rely on global objects such as
// the streams. Nothing in the program refers to the pointer, so the used attribute keeps it from
// being dropped. The section is allowed only in an executable, so this cannot move into a shared
// library.
__attribute__((section(".preinit_array"), used)) void (*const g_blockInterruptionsEarly)(int, char**, char**) =
    &blockInterruptionsEarly;

// Exit codes: 0 for success or help, 1 for work that failed or was interrupted, 2 for a wrong
// command line. Threads inherit the signal mask of the thread that starts them, so the watch has
// to be set up before other code can start any.
int main(int argc, char** argv)
{
    // Before the database library makes any thread of its own.
    zq::fb::watchInterruptions();
    zq::fb::watchCalls();
    try {
        // parse stands inside the try as well, so its errors and those of the later option checks
        // reach the same handler. UsageError must be caught first: it is a std::exception too and
        // would otherwise lose the usage text and its exit code.
        return run(parse(argc, argv));
    } catch (const UsageError& e) {
        if (*e.what()) {
            std::cerr << "zqCreateDb: " << e.what() << "\n\n" << kUsage;
            return 2;
        }
        // Help that was asked for is the command's result and goes to standard output, where it
        // can be piped; after an error the same text goes to standard error.
        std::cout << kUsage;
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "zqCreateDb: " << e.what() << '\n';
        return 1;
    }
}
