// The application object with the guarded event delivery.
#include "host/app/CZqDeskApplication.h"

#include "platform/qtlayer/ExceptionGuard.h"

// Passes each event to QApplication::notify inside a try block; when a handler throws, the
// exception is reported and false marks the event as unhandled.
CZqDeskApplication::CZqDeskApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool CZqDeskApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        zq::win::reportException(std::current_exception(), "event handler");
        return false;
    }
}
