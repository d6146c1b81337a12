// Direct, posted and thread messages over Qt's queued calls.
#include "platform/qtlayer/WindowMessages.h"

#include "platform/qtlayer/ExceptionGuard.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <mutex>
#include <utility>
#include <vector>

namespace zq::win {

LRESULT sendMsg(MsgTarget* target, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!target)
        return 0;
    // A sender can't tell a procedure that threw from one that answered 0.
    return guarded("window message", LRESULT(0), [&] { return target->windowProc(msg, wParam, lParam); });
}

bool postMsg(QObject* receiver, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A cast across two unrelated bases, so it needs the run-time type; a null receiver also gives
    // null here.
    auto* target = dynamic_cast<MsgTarget*>(receiver);
    if (!target)
        return false;
    // The receiver is the context: Qt drops the call when it is destroyed first.
    return QMetaObject::invokeMethod(
        receiver,
        [target, msg, wParam, lParam] { guarded("posted message", [&] { target->windowProc(msg, wParam, lParam); }); },
        Qt::QueuedConnection);
}

LRESULT sendShowRecord(MsgTarget* target, std::int64_t rID)
{
    // Unsigned, so that the shift brings in no sign bits: rID 0x100000002 travels as wParam 2 and
    // lParam 1, and -1 as 0xFFFFFFFF in both.
    const auto bits = static_cast<std::uint64_t>(rID);
    return sendMsg(target, WM_VIEW_SHOWRECORD, static_cast<WPARAM>(bits & 0xFFFFFFFFu), static_cast<LPARAM>(bits >> 32));
}

std::int64_t showRecordRID(WPARAM wParam, LPARAM lParam)
{
    // Each half is cut to 32 bits before joining; otherwise stray upper bits of wParam would be
    // mixed into the high half.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(lParam)) << 32)
                                     | static_cast<std::uint32_t>(wParam));
}

bool isUiThread()
{
    const auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

namespace {

struct HandlerList {
    // Guards both fields below, as handlers may be added and removed on other threads than the one
    // delivering.
    std::mutex mutex;
    int nextHandle = 1;
    std::vector<std::pair<int, UiThreadMsgHandler>> handlers;
};

HandlerList& handlerList()
{
    static HandlerList list;
    return list;
}

void deliverUiThreadMsg(UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::vector<std::pair<int, UiThreadMsgHandler>> copy;
    {
        // Held for the copy only: a handler that adds or removes handlers takes this non-recursive
        // mutex itself. A handler removed during delivery may still get the current message from
        // the copy.
        std::lock_guard lock(handlerList().mutex);
        copy = handlerList().handlers;
    }
    // A copy, so that a handler may add or remove handlers while it runs.
    for (const auto& entry : copy) {
        const UiThreadMsgHandler& handler = entry.second;
        // The fallback is true, so a handler that throws counts as having answered and the ones
        // after it don't get the message.
        if (guarded("thread message", true, [&] { return handler(msg, wParam, lParam); }))
            return;
    }
}

} // namespace

int addUiThreadMsgHandler(UiThreadMsgHandler handler)
{
    auto& list = handlerList();
    std::lock_guard lock(list.mutex);
    // Handles count up from 1 and aren't reused, so removing an old one again can't hit a later
    // handler.
    const int handle = list.nextHandle++;
    list.handlers.emplace_back(handle, std::move(handler));
    return handle;
}

void removeUiThreadMsgHandler(int handle)
{
    auto& list = handlerList();
    std::lock_guard lock(list.mutex);
    std::erase_if(list.handlers, [handle](const auto& entry) { return entry.first == handle; });
}

bool postUiThreadMsg(UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    // Handlers are looked up at delivery, not here, so one added in between gets the message too.
    return QMetaObject::invokeMethod(
        app, [msg, wParam, lParam] { deliverUiThreadMsg(msg, wParam, lParam); },
        Qt::QueuedConnection);
}

} // namespace zq::win
