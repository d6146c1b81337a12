// zqProfileTool: writes a profile into a profile file without the program's
// windows (first-run set-up, scripts). The profile password and the database
// password are read from files (owner-only) or asked for on the terminal;
// they are never taken from the command line.
#include "host/app/Profile.h"

#include "core/AppMessageBox.h"
#include "platform/fbcreate/WholeDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iostream>

namespace {

constexpr const char* UsageText =
    "usage: zqProfileTool --file PROFILE_FILE --name NAME --db DATABASE --user DBUSER\n"
    "                     --config DIR --temp DIR [--autostart]\n"
    "                     [--password-file FILE] [--db-password-file FILE]\n"
    "       zqProfileTool --help\n"
    "Writes the profile NAME (database type Firebird, driver ZqFirebird). DATABASE is a\n"
    "file path (embedded) or HOST:PATH (server). Passwords not given by a file (mode 600)\n"
    "are asked for on the terminal. The profile password must not be empty: an empty one\n"
    "is asked for again, and an empty password file is refused. An existing file that is\n"
    "no whole zqDesk database gets no profile (exit code 3).\n";

// The exit code of a database that is no whole zqDesk database.
constexpr int NoWholeDatabase = 3;

// A command line that is not understood: the usage on stderr, code 2.
int Usage()
{
    std::cerr << UsageText;
    return 2;
}

bool ReadSecretFile(const QString& path, QString& out)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || (st.st_mode & 077) != 0) {
        std::cerr << "zqProfileTool: " << path.toStdString() << " must exist and be readable by its owner only\n";
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    out = QString::fromUtf8(f.readLine()).remove(u'\n').remove(u'\r');
    return true;
}

// One line from standard input, without echo on a terminal; FALSE at the end
// of the input (nothing more can be asked).
bool AskHidden(const char* prompt, QString& out)
{
    std::cerr << prompt << std::flush;
    termios old {};
    const bool tty = ::tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::cerr << "\n";
    }
    if (!read) {
        std::cerr << "zqProfileTool: no password was given\n";
        return false;
    }
    out = QString::fromStdString(line);
    if (out.endsWith(u'\r'))
        out.chop(1);
    return true;
}

// A password asked for until it is acceptable: typed twice alike when
// `confirm`, and not refused by `check` (which says why). Only a password
// file or the end of the input ends the asking with FALSE.
bool Secret(const QString& file, const char* prompt, bool confirm, QString& out,
            const std::function<QString(const QString&)>& check = {})
{
    if (!file.isEmpty()) {
        if (!ReadSecretFile(file, out))
            return false;
        if (const QString problem = check ? check(out) : QString(); !problem.isEmpty()) {
            std::cerr << "zqProfileTool: " << problem.toStdString() << " (" << file.toStdString() << ")\n";
            return false;
        }
        return true;
    }
    for (;;) {
        if (!AskHidden(prompt, out))
            return false;
        if (const QString problem = check ? check(out) : QString(); !problem.isEmpty()) {
            std::cerr << problem.toStdString() << "; once more.\n";
            continue;
        }
        QString again;
        if (confirm && !AskHidden("Again: ", again))
            return false;
        if (!confirm || again == out)
            return true;
        std::cerr << "The passwords differ, once more.\n";
    }
}

// The profile password: never empty.
bool ProfilePassword(const QString& file, QString& out)
{
    return Secret(file, "Profile password (asked at every login): ", true, out, &zq::profile::CheckPassword);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    zq::SetMessageMode(zq::MessageCallback);
    zq::SetMessageCallback([](const QString& text, unsigned, unsigned) { std::cerr << text.toStdString() << "\n"; });
    QStringList args = app.arguments();
    args.removeFirst();
    QString file, name, db, user, config, temp, passwordFile, dbPasswordFile;
    bool autostart = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--help" || a == u"-h") {
            std::cout << UsageText;
            return 0;
        }
        if (a == u"--autostart") {
            autostart = true;
            continue;
        }
        if (i + 1 >= args.size())
            return Usage();
        const QString v = args[++i];
        if (a == u"--file") file = QFileInfo(v).absoluteFilePath();
        else if (a == u"--name") name = v;
        else if (a == u"--db") db = v;
        else if (a == u"--user") user = v;
        else if (a == u"--config") config = v;
        else if (a == u"--temp") temp = v;
        else if (a == u"--password-file") passwordFile = v;
        else if (a == u"--db-password-file") dbPasswordFile = v;
        else return Usage();
    }
    if (file.isEmpty() || name.isEmpty() || db.isEmpty() || user.isEmpty() || config.isEmpty() || temp.isEmpty())
        return Usage();
    s_Profile p;
    p.name = name;
    p.dbType = 3;
    p.driver = QStringLiteral("ZqFirebird");
    p.file = db;
    p.user = user;
    p.configDir = config;
    p.tempDir = temp;
    p.autostart = autostart ? 1 : 0;
    const bool embedded = !db.contains(u':') || db.startsWith(u'/');
    // A profile is never made on a file that is no whole zqDesk database (a
    // creation of it cut short); asked before any password is.
    if (embedded && QFileInfo::exists(db)) {
        try {
            zq::fb::refuseUnlessWhole(zq::fb::Target{db.toStdString(), user.toStdString(), {}},
                                      "; no profile was written for it");
        } catch (const zq::fb::FbError& e) {
            std::cerr << "zqProfileTool: " << e.what() << "\n";
            return NoWholeDatabase;
        }
    }
    if (!ProfilePassword(passwordFile, p.password))
        return 1;
    if (!embedded && !Secret(dbPasswordFile, "Database password of the login: ", false, p.dbPassword))
        return 1;
    QDir().mkpath(config);
    QDir().mkpath(temp);
    if (zq::profile::Exists(file, name)) {
        std::cerr << "zqProfileTool: profile '" << name.toStdString() << "' exists already in " << file.toStdString() << "\n";
        return 1;
    }
    if (!SaveProfile(file, name, p.password, p))
        return 1;
    zq::profile::SetLastUsed(file, name);
    std::cerr << "Profile '" << name.toStdString() << "' written to " << file.toStdString() << "\n";
    return 0;
}
