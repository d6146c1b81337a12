// Whole-program runs for tests.
#include "tests/support/ProgramRun.h"

#include "host/app/CZqDeskApplication.h"
#include "core/TerminationSignals.h"
#include "tests/support/ModalGuard.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>

namespace zq::test {

// Prepares a folder for a separate zqDesk process and collects what the process leaves there. The
// constructor writes the profile file and the password file, and Script adds the command files
// that ProgramArgs puts into the arguments. RunProgram waits for the end and returns exit code,
// output and log, while StartProgram hands over the running process. Both delete the old log first
// and build the same environment.
Workspace::Workspace(const zq::test::ScratchDatabase& db, const QString& profileName, const QString& password)
    : m_password(password)
{
    const zq::fb::Target target = db.target();
    m_profile.name = profileName;
    m_profile.dbType = 3;
    m_profile.driver = QStringLiteral("ZqFirebird");
    m_profile.file = QString::fromStdString(db.connectName());
    m_profile.user = QString::fromStdString(target.user);
    m_profile.dbPassword = QString::fromStdString(target.password);
    m_profile.configDir = m_dir.filePath(QStringLiteral("config"));
    m_profile.tempDir = m_dir.filePath(QStringLiteral("temp"));
    // The profile is saved with the same password that goes into the password file, so the two
    // have to change together.
    SaveProfile(ProfileFile(), profileName, password, m_profile);
    WritePasswordFile(password);
}

void Workspace::UseLogin(const QString& user, const QString& password)
{
    m_profile.user = user;
    m_profile.dbPassword = password;
    // Saved again under the workspace's password, so the password file still fits; the `password`
    // given here is only that of the database login.
    SaveProfile(ProfileFile(), m_profile.name, m_password, m_profile);
}

QString Workspace::Script(const QString& name, const QStringList& lines) const
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Each line ends with a newline, the last too: {"flist", "quit"} becomes "flist\nquit\n". The
    // file is closed when `f` goes, before the caller uses the path.
    f.write((lines.join(u'\n') + u'\n').toUtf8());
    return path;
}

void Workspace::WritePasswordFile(const QString& password, int mode) const
{
    QFile f(PasswordFile());
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(password.toUtf8() + "\n");
    // The mode is set explicitly afterwards, because a new file's mode depends on the umask and an
    // existing file keeps its old one.
    f.close();
    ::chmod(QFile::encodeName(PasswordFile()).constData(), mode_t(mode));
}

QString Workspace::ReadLog() const
{
    QFile f(LogFile());
    // A log that cannot be opened reads as empty, the same as one with nothing in it.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString ShippedScript()
{
    QFile shipped(ProgramDir() + QStringLiteral("autoexec.cmd"));
    return shipped.open(QIODevice::ReadOnly) ? QString::fromUtf8(shipped.readAll()) : QString();
}

QStringList ProgramArgs(const Workspace& ws, const QString& dbconnect, const QString& autoexec)
{
    QStringList args {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"), ws.Profile().name,
                      QStringLiteral("-dbconnect"), dbconnect};
    if (!autoexec.isEmpty())
        args << QStringLiteral("-autoexec") << autoexec;
    return args;
}

namespace {

QProcessEnvironment ProgramEnvironment(const Workspace& ws, const QString& answer, bool withPasswordFile)
{
    // Starts from the tests' own environment, so variables a run must not have are removed below;
    // otherwise a value from the calling shell would reach the program.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZQDESK_LOG"), ws.LogFile());
    if (withPasswordFile)
        env.insert(QStringLiteral("ZQDESK_PASSWORD_FILE"), ws.PasswordFile());
    else
        env.remove(QStringLiteral("ZQDESK_PASSWORD_FILE"));
    if (answer.isEmpty())
        env.remove(QStringLiteral("ZQDESK_ANSWER"));
    else
        env.insert(QStringLiteral("ZQDESK_ANSWER"), answer);
    return env;
}

} // namespace

RunResult RunProgram(const Workspace& ws, const QStringList& arguments, const QString& answer, bool withPasswordFile,
                     int timeoutMs)
{
    // Without this, a program that ends before it logs would seem to have written the previous
    // run's log.
    QFile::remove(ws.LogFile());
    QProcess p;
    zq::UnblockSignalsInChild(p);
    p.setProcessEnvironment(ProgramEnvironment(ws, answer, withPasswordFile));
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(ProgramDir() + QStringLiteral("zqDesk"), arguments);
    RunResult r;
    // False after the timeout, but also where the program could not be started, so `finished` has
    // to be checked beside the exit code.
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    // QProcess's exit code means something only after a normal exit; a program that crashed or was
    // killed above gives -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAll());
    r.log = ws.ReadLog();
    return r;
}

std::unique_ptr<QProcess> StartProgram(const Workspace& ws, const QStringList& arguments, const QString& answer,
                                       bool withPasswordFile)
{
    QFile::remove(ws.LogFile());
    auto p = std::make_unique<QProcess>();
    zq::UnblockSignalsInChild(*p);
    p->setProcessEnvironment(ProgramEnvironment(ws, answer, withPasswordFile));
    // Nobody reads while the caller waits: the output goes to a file, so the
    // program never blocks on a full pipe.
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->setStandardOutputFile(ws.Dir() + QStringLiteral("/output.txt"));
    p->start(ProgramDir() + QStringLiteral("zqDesk"), arguments);
    p->waitForStarted(30000);
    // The caller owns the process: destroying a QProcess that still runs kills it.
    return p;
}

void EnsureDeskApplication(const char* programName)
{
    // Static because QCoreApplication keeps references to argc and argv, which must stay valid as
    // long as it exists.
    static int argc = 1;
    static std::string name;
    static char* argv[] = {nullptr, nullptr};
    // A second call changes nothing, and its program name is ignored.
    if (QCoreApplication::instance())
        return;
    // Has to be set before the application object is made, since Qt picks its platform plugin
    // then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    name = programName;
    // argv points into `name`, so the string must not change from here on.
    argv[0] = name.data();
    new CZqDeskApplication(argc, argv);  // lives as long as the test program
}

QString ShotDir()
{
    const QString dir = BinaryDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + u'/';
}

} // namespace zq::test
