// Helpers of the program's tests.
#include "AppTestSupport.h"

#include "host/app/CLoginDlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QWidget>
#include <QProcessEnvironment>

#include <sys/stat.h>

namespace zq::apptest {

// The runner keeps `ws` and `logins` by reference, so both must outlive the desk that holds it.
CZqDesk::LoginRunner WorkspaceLogin(const Workspace& ws, int& logins, int maxLogins)
{
    return [&ws, &logins, maxLogins](CLoginDlg& dialog) {
        // Counted before the comparison, so a refused dialog counts too: with `maxLogins` 1 the
        // second dialog makes `logins` 2 and is rejected without an attempt.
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
        // With no rows there is nothing to tick and the answer is false, though the question has
        // already been counted.
        if (rows.isEmpty())
            return false;
        rows.first().ticked = 1;
        return true;
    };
}

std::unique_ptr<CZqDesk> StartDesk(const Workspace& ws, const QString& autoexec, int& logins)
{
    qputenv("ZQDESK_LOG", ws.LogFile().toLocal8Bit());
    auto desk = std::make_unique<CZqDesk>();
    desk->SetLoginRunner(WorkspaceLogin(ws, logins, 1));
    desk->SetLanguageChooser(FirstLanguage());
    // The runner and the chooser must be set before this call, because start-up is what asks for
    // them. On failure the desk is destroyed on return.
    if (!desk->InitInstance({QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-autoexec"), autoexec}, ProgramDir()))
        return nullptr;
    return desk;
}

std::string Diagnose(const Workspace& ws, const zq::MessageAnswerer& answers)
{
    QString text = ws.ReadLog();
    for (const auto& m : answers.Messages())
        text += QStringLiteral("\nmessage: ") + m.text;
    return text.toStdString();
}

void PaintFloatingWindow(QPainter& painter, QWidget* window, const QPoint& at)
{
    // The caption ends where the window begins: a window 200 wide at (100, 50) gets a bar from
    // (99, 26), 202 by 24, so `at` needs 24 pixels above it.
    const QRect caption(at.x() - 1, at.y() - 24, window->width() + 2, 24);
    painter.fillRect(caption, QColor(0x3c, 0x4a, 0x5c));
    painter.setPen(Qt::white);
    painter.drawText(caption.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, window->windowTitle());
    painter.drawPixmap(at, window->grab());
}

} // namespace zq::apptest
