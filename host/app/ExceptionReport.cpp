// The program's exception reporter.
#include "host/app/ExceptionReport.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/CException.h"
#include "core/CurrentException.h"

#include <QDateTime>
#include <QHash>
#include <QString>

namespace zq::app {

namespace {

// Turns a caught exception into a log line and, for errors the user has not seen, a message box.
// Both functions take an exception_ptr and rethrow it locally, so that the catch clauses can sort
// it by type. They share the log source and the text limit below; only the second keeps state, a
// table of the texts it logged lately.
const QString Source = QStringLiteral("CZqDesk::ProcessWndProcException");
constexpr int MaxText = 1024;

} // namespace

void ReportException(std::exception_ptr error, const char* where)
{
    const QString place = QString::fromLatin1(where);
    try {
        // The pointer must hold an exception; rethrowing a null one is undefined.
        std::rethrow_exception(error);
    } catch (const CUserException& e) {
        const QString text = e.GetMessage().left(MaxText);
        zq::RootLog().LogSource(Source, LogLevel::Info, u"Action ended in %s%s", place,
                                text.isEmpty() ? QString() : QStringLiteral(": ") + text);
    } catch (...) {
        // Runs inside the handler because it describes the exception being handled at that moment.
        const QString text = zq::DescribeCurrentException(QStringLiteral("Unknown exception in %1").arg(place)).left(MaxText);
        zq::RootLog().LogSource(Source, LogLevel::Error, u"%s", text);
        AppMessageBox(text, MB_ICONERROR);
    }
}

void LogException(std::exception_ptr error, const char* where)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (...) {
        text = zq::DescribeCurrentException();
    }
    // The place is part of the text, hence of the key below: the same error from two places is
    // logged for both.
    text = QStringLiteral("%1: %2").arg(QString::fromLatin1(where), text.left(MaxText));
    static QHash<QString, qint64> lastLogged;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const auto found = lastLogged.constFind(text);
    // A dropped call does not renew the stored time, so a steady error is logged at 0 s, dropped
    // at 59 s and logged again at 60 s.
    if (found != lastLogged.constEnd() && now - *found < 60000)
        return;
    lastLogged.insert(text, now);
    zq::RootLog().LogSource(Source, LogLevel::Error, u"%s", text);
}

} // namespace zq::app
