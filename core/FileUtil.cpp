// Paths, folders and processes.
#include "core/FileUtil.h"

#include "core/CAppLog.h"
#include "core/MainThread.h"
#include "core/TerminationSignals.h"
#include "core/TextUtil.h"
#include "platform/qtlayer/FileDialogStart.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>

namespace {

// Shows the wait cursor for a scope when the user interface is up.
class WaitCursor
{
public:
    WaitCursor()
    {
        // Override cursors need a QApplication and the main thread. The answer is stored so that
        // the destructor restores only what this object has set.
        m_active = qobject_cast<QApplication*>(QCoreApplication::instance()) && zq::IsMainThread();
        if (m_active)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (m_active)
            QApplication::restoreOverrideCursor();
    }
    // Override cursors form a stack; a copy would restore twice for one set.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_active = false;
};

bool IsSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

} // namespace

void SetTrailingBackslash(QString& path, bool add)
{
    if (path.isEmpty())
        return;
    if (add) {
        if (!IsSeparator(path.back()))
            path += QLatin1Char('/');
    } else if (IsSeparator(path.back())) {
        // Just one separator goes: "a//" becomes "a/", and "/" becomes empty.
        path.chop(1);
    }
}

bool FileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool SelectFolder(QString& folder)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString chosen = QFileDialog::getExistingDirectory(nullptr, QString(), zq::win::FileDialogStart(folder));
    if (chosen.isEmpty())
        return false;
    zq::win::RememberFileDialogChoice(chosen);
    folder = chosen;
    // The chosen folder is handed out with a final separator, so a file name can be appended
    // directly.
    SetTrailingBackslash(folder, true);
    return true;
}

bool RunProcess(const QString& program, const QStringList& arguments, bool wait)
{
    if (program.isEmpty())
        return false;
    WaitCursor cursor;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The program may hold signals blocked (zqDesk reads its termination
    // signals itself); the started program gets them all as usual.
    zq::UnblockSignalsInChild(process);
    if (!wait) {
        // A detached process outlives the local QProcess object, so TRUE tells only that it
        // started, not how it ended.
        const bool started = process.startDetached();
        if (!started)
            zq::RootLog().LogSource(QStringLiteral("RunProcess"), LogLevel::Error, u"Cannot start %s", program);
        return started;
    }
    // The child's output goes straight to this program's own output and error streams instead of
    // being collected in the QProcess.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1)) {
        zq::RootLog().LogSource(QStringLiteral("RunProcess"), LogLevel::Error, u"Cannot start %s", program);
        return false;
    }
    // -1 means no time limit: the calling thread blocks until the process ends, with the wait
    // cursor shown if it was set.
    process.waitForFinished(-1);
    // The exit code has a meaning only after a normal exit, so a crash is ruled out first.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool RunProcess(const QString& commandLine, bool wait)
{
    QStringList parts = zq::SplitCommandLine(commandLine);
    if (parts.isEmpty())
        return false;
    const QString program = parts.takeFirst();
    return RunProcess(program, parts, wait);
}

QStringList zq::SplitCommandLine(const QString& commandLine)
{
    QStringList parts;
    qsizetype cursor = 0;
    QString token;
    int rc;
    // The cursor carries the position from one call to the next; any result other than 1 ends the
    // loop.
    while ((rc = GetNextToken(commandLine, cursor, token)) == 1)
        parts.append(token);
    // A negative result drops the tokens already collected, so RunProcess gets an empty list and
    // starts nothing instead of a truncated command.
    if (rc < 0)
        return {};
    return parts;
}
