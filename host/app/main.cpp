// zqDesk: the desktop program.
#include "host/app/CZqDesk.h"
#include "host/app/CZqDeskApplication.h"
#include "host/app/SignalWatcher.h"

#include "core/AppMessageBox.h"
#include "core/ProcessHeap.h"
#include "platform/qtlayer/AtRest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

int main(int argc, char* argv[])
{
    zq::KeepHeapForReuse();
    // The mask is inherited by threads started later, so this has to come before the application
    // object, which may start some.
    CSignalWatcher::BlockInProcess();
    // The ODBC driver is registered by the odbcinst.ini beside the program.
    if (!std::getenv("ODBCSYSINI")) {
        // No application object exists yet, so the directory comes from argv[0] and not from Qt.
        const QDir programDir = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteDir();
        // The first directory holding an odbcinst.ini wins, and a value already in the environment
        // is kept.
        for (const QString& name : {QStringLiteral("odbc"), QStringLiteral("../odbc")}) {
            const QString dir = QDir::cleanPath(programDir.absoluteFilePath(name));
            if (QFileInfo::exists(dir + QStringLiteral("/odbcinst.ini"))) {
                ::setenv("ODBCSYSINI", QFile::encodeName(dir).constData(), 1);
                break;
            }
        }
    }
    CZqDeskApplication app(argc, argv);
    int code = 0;
    {
        // The inner scope destroys the desk while the application object still exists.
        CZqDesk desk;
        QStringList arguments = QApplication::arguments();
        arguments.removeFirst();
        // A refused start never reports success: an exit code of 0 becomes 1.
        if (!desk.InitInstance(arguments))
            return desk.ExitCode() ? desk.ExitCode() : 1;
        code = zq::win::RunMainLoop();
    }
    return code;
}
