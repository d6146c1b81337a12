// IsMainThread.
#include "core/MainThread.h"

#include <QCoreApplication>
#include <QThread>

#include <thread>

namespace {
// Static initialisation of the core library runs on the thread that starts the
// program (the library is linked, not loaded later by a worker).
const std::thread::id g_loadThread = std::this_thread::get_id();
}

bool zq::IsMainThread()
{
    if (const auto* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == g_loadThread;
}
