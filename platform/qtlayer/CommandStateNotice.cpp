// The coalesced notice of command states that may have changed.
#include "platform/qtlayer/CommandStateNotice.h"

#include "platform/qtlayer/WindowMessages.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace zq::win {

namespace {
bool g_pending = false;  // a notice is on its way (user-interface thread only)
int g_computing = 0;     // ComputingCommandStates held
} // namespace

CommandStateNotice& CommandStateNotice::instance()
{
    static CommandStateNotice* notice = new CommandStateNotice;  // lives as long as the process
    return *notice;
}

void noteCommandStates()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (!isUiThread()) {
        QMetaObject::invokeMethod(app, [] { noteCommandStates(); }, Qt::QueuedConnection);
        return;
    }
    if (g_pending || g_computing > 0)
        return;
    g_pending = true;
    QMetaObject::invokeMethod(
        app,
        [] {
            g_pending = false;
            emit CommandStateNotice::instance().changed();
        },
        Qt::QueuedConnection);
}

ComputingCommandStates::ComputingCommandStates()
{
    ++g_computing;
}

ComputingCommandStates::~ComputingCommandStates()
{
    --g_computing;
}

} // namespace zq::win
