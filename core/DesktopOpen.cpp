// Opening files with the desktop's program (see DesktopOpen.h).
#include "core/DesktopOpen.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/TerminationSignals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>

#include <memory>

namespace zq {

namespace {

const QString Source = QStringLiteral("OpenWithDesktop");

// The last line the opener printed, which says what is missing (xdg-open
// lists the programs it tried first).
QString OpenerOutput(QProcess& process)
{
    const QStringList lines = QString::fromLocal8Bit(process.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

DesktopStandIn& StandIn()
{
    static DesktopStandIn standIn;
    return standIn;
}

} // namespace

void SetDesktopStandIn(DesktopStandIn standIn)
{
    StandIn() = std::move(standIn);
}

void OpenWithDesktop(const QString& path, DesktopOpenFailed failed, QObject* context, int waitMs, const QString& opener)
{
    if (StandIn()) {
        if (const QString why = StandIn()(path); !why.isEmpty() && failed)
            failed(why);
        return;
    }
    // The process outlives the call; it deletes itself once it has ended.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({path});
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // zqDesk holds its termination signals blocked; the opener gets them as usual.
    UnblockSignalsInChild(*process);
    // The caller's function is kept past the wait only with a context: a
    // module's code may be unloaded by the time the opener ends, so without
    // one a late failure is shown from here.
    struct Waiting {
        DesktopOpenFailed failed;
        QPointer<QObject> context;
        bool guarded = false;
    };
    auto waiting = std::make_shared<Waiting>();
    waiting->failed = std::move(failed);
    waiting->context = context;
    waiting->guarded = context != nullptr;
    auto report = [waiting](const QString& why) {
        RootLog().LogSource(Source, LogLevel::Warning, u"%s", why);
        if (waiting->failed) {
            if (!waiting->guarded || waiting->context)
                waiting->failed(why);
        } else {
            AppMessageBox(why, MB_ICONEXCLAMATION);
        }
    };
    QObject::connect(process, &QProcess::errorOccurred, process, [process, report, opener](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        report(QStringLiteral("The program '%1' that opens files on this desktop could not be started (%2)")
                   .arg(opener, process->errorString()));
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process, [process, report, opener, path](int code, QProcess::ExitStatus status) {
        const QString output = OpenerOutput(*process);
        if (status == QProcess::NormalExit && code == 0) {
            if (!output.isEmpty())
                RootLog().LogSource(Source, LogLevel::Info, u"%s: %s", opener, output);
        } else {
            QString why = QStringLiteral("No program on this desktop opened '%1' (%2 ended with code %3)").arg(path, opener).arg(code);
            if (!output.isEmpty())
                why += QStringLiteral(":\n") + output;
            report(why);
        }
        process->deleteLater();
    });
    process->start();
    if (waitMs > 0 && process->waitForStarted(waitMs))
        process->waitForFinished(waitMs);  // its signals are delivered here, before returning
    if (!context)
        waiting->failed = nullptr;
}

} // namespace zq
