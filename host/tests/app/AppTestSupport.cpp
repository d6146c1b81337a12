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

} // namespace zq::apptest
