// Helpers of the program's tests.
#include "AppTestSupport.h"

#include "host/app/CLoginDlg.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>

namespace zq::apptest {

QString ProgramDir()
{
    return BinaryDir() + QStringLiteral("/bin/");
}

QString BinaryDir()
{
    const QByteArray binary = qgetenv("ZQ_BINARY_DIR");
    if (!binary.isEmpty())
        return QString::fromLocal8Bit(binary);
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
}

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
    SaveProfile(ProfileFile(), profileName, password, m_profile);
    WritePasswordFile(password);
}

QString Workspace::Script(const QString& name, const QStringList& lines) const
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write((lines.join(u'\n') + u'\n').toUtf8());
    return path;
}

void Workspace::WritePasswordFile(const QString& password, int mode) const
{
    QFile f(PasswordFile());
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(password.toUtf8() + "\n");
    f.close();
    ::chmod(QFile::encodeName(PasswordFile()).constData(), mode_t(mode));
}

QString Workspace::ReadLog() const
{
    QFile f(LogFile());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

namespace {

QProcessEnvironment ProgramEnvironment(const Workspace& ws, const QString& answer, bool withPasswordFile)
{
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

std::unique_ptr<QProcess> StartProgram(const Workspace& ws, const QStringList& arguments, const QString& answer,
                                       bool withPasswordFile)
{
    QFile::remove(ws.LogFile());
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(ProgramEnvironment(ws, answer, withPasswordFile));
    // Nobody reads while the caller waits: the output goes to a file, so the
    // program never blocks on a full pipe.
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->setStandardOutputFile(ws.Dir() + QStringLiteral("/output.txt"));
    p->start(ProgramDir() + QStringLiteral("zqDesk"), arguments);
    p->waitForStarted(30000);
    return p;
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= ms)
            return done();
        QThread::msleep(50);
    }
    return true;
}

bool PumpUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

CZqDesk::LoginRunner WorkspaceLogin(const Workspace& ws, int& logins, int maxLogins)
{
    return [&ws, &logins, maxLogins](CLoginDlg& dialog) {
        if (++logins > maxLogins)
            return int(QDialog::Rejected);
        dialog.Prepare();
        dialog.PasswordEdit()->setText(ws.Password());
        return dialog.TryLogin() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
}

CZqDesk::LanguageChooser FirstLanguage(int* questions)
{
    return [questions](QList<s_SelectRow>& rows) {
        if (questions)
            ++*questions;
        if (rows.isEmpty())
            return false;
        rows.first().ticked = 1;
        return true;
    };
}

std::string Diagnose(const Workspace& ws, const zq::MessageAnswerer& answers)
{
    QString text = ws.ReadLog();
    for (const auto& m : answers.Messages())
        text += QStringLiteral("\nmessage: ") + m.text;
    return text.toStdString();
}

QString ShotDir()
{
    const QString dir = BinaryDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + u'/';
}

RunResult RunProgram(const Workspace& ws, const QStringList& arguments, const QString& answer, bool withPasswordFile,
                     int timeoutMs)
{
    QFile::remove(ws.LogFile());
    QProcess p;
    p.setProcessEnvironment(ProgramEnvironment(ws, answer, withPasswordFile));
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(ProgramDir() + QStringLiteral("zqDesk"), arguments);
    RunResult r;
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAll());
    r.log = ws.ReadLog();
    return r;
}

} // namespace zq::apptest
