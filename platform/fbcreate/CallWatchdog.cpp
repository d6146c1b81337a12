// The watchdog's thread and the calls it watches.
#include "platform/fbcreate/CallWatchdog.h"

#include "platform/fbcreate/FbStatusText.h"
#include "platform/fbcreate/Interruption.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

namespace zq::fb {
namespace {

using Clock = std::chrono::steady_clock;

struct Call {
    std::string what;
    unsigned int db;
    std::chrono::seconds bound;
    Clock::time_point deadline;
    bool cancelled = false;
};

// Never destroyed: the thread may still watch while the process ends.
struct Watchdog {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::uint64_t, Call> calls;
    std::uint64_t next = 1;
};
Watchdog& watchdog()
{
    static Watchdog* w = new Watchdog;
    return *w;
}

std::atomic<bool> s_watching{false};

// The last call of this thread that went unanswered, known by the status
// vector it answered in, until that vector serves another call.
struct Unanswered {
    const ISC_STATUS* status = nullptr;
    std::string words;
};
thread_local Unanswered t_unanswered;

bool callFailed(const ISC_STATUS* status) { return status[0] == 1 && status[1] != 0; }

void cancel(unsigned int db, int option)
{
    ISC_STATUS_ARRAY st;
    isc_db_handle handle = db;
    fb_cancel_operation(st, &handle, option);
}

// At once, whatever the main thread is waiting in. The write may fail (no
// terminal any more): nothing else is tried.
[[noreturn]] void endProcess(const std::string& said)
{
    std::string line = "zqCreateDb: ended: " + said;
    if (const std::string words = endedAtOnceWords(); !words.empty())
        line += "; " + words;
    line += '\n';
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
    std::_Exit(1);
}

// A call past its deadline: cancelled the first time, the process ended
// the second, or at once where there is nothing to cancel. Called with the
// mutex held, so that the attachment cannot be detached meanwhile.
void overdue(Call& call)
{
    if (call.db == 0)
        endProcess("the server did not answer " + call.what + " within " + boundWords(call.bound)
                   + ", a call that cannot be cancelled");
    if (call.cancelled)
        endProcess("the server answered neither " + call.what + " nor its cancel within "
                   + boundWords(call.bound + CancelAnswerBound));
    call.cancelled = true;  // before the cancel: the call's error is then known as the watchdog's
    call.deadline = Clock::now() + CancelAnswerBound;
    cancel(call.db, fb_cancel_raise);
}

void watchOverdue()
{
    Watchdog& w = watchdog();
    std::unique_lock lock(w.mutex);
    for (;;) {
        if (w.calls.empty()) {
            w.changed.wait(lock);
            continue;
        }
        const auto first = std::min_element(w.calls.begin(), w.calls.end(), [](const auto& a, const auto& b) {
            return a.second.deadline < b.second.deadline;
        });
        // A copy: the call may end and go while the thread waits.
        const Clock::time_point deadline = first->second.deadline;
        if (Clock::now() < deadline)
            w.changed.wait_until(lock, deadline);
        else
            overdue(first->second);
    }
}

// What the client library answers where the server did not answer a new
// connection's first packet within its connect timeout.
bool connectTimedOut(const ISC_STATUS* status, Clock::time_point began)
{
    return Clock::now() - began >= ConnectBound && status[1] == isc_connect_reject;
}

} // namespace

void watchCalls()
{
    static std::once_flag started;
    std::call_once(started, [] {
        std::thread(watchOverdue).detach();
        s_watching = true;
    });
}

WatchedCall::WatchedCall(const ISC_STATUS* status, std::string_view what, unsigned int db,
                         std::chrono::seconds bound)
    : WatchedCall(status, what, db, bound, false)
{
}

WatchedCall WatchedCall::connect(const ISC_STATUS* status, std::string_view what)
{
    return WatchedCall(status, what, 0, OrdinaryCallBound, true);
}

WatchedCall::WatchedCall(const ISC_STATUS* status, std::string_view what, unsigned int db,
                         std::chrono::seconds bound, bool connecting)
    : m_status(status), m_connecting(connecting), m_began(Clock::now())
{
    if (t_unanswered.status == status)
        t_unanswered = {};
    if (!s_watching)
        return;
    Watchdog& w = watchdog();
    const std::lock_guard lock(w.mutex);
    m_id = w.next++;
    w.calls.emplace(m_id, Call{std::string(what), db, bound, m_began + bound});
    w.changed.notify_one();
}

WatchedCall::~WatchedCall()
{
    if (m_id == 0)
        return;
    Watchdog& w = watchdog();
    std::unique_lock lock(w.mutex);
    const auto it = w.calls.find(m_id);
    const Call call = it->second;
    w.calls.erase(it);
    // A cancel the call ended before would stay pending and fail the next
    // call on the attachment: disabling cancels drops it.
    if (call.cancelled) {
        cancel(call.db, fb_cancel_disable);
        cancel(call.db, fb_cancel_enable);
    }
    lock.unlock();
    if (!callFailed(m_status))
        return;
    if (call.cancelled)
        t_unanswered = {m_status, "the server did not answer " + call.what + " within " + boundWords(call.bound)};
    else if (m_connecting && connectTimedOut(m_status, m_began))
        t_unanswered = {m_status, "the server did not answer " + call.what + " within " + boundWords(ConnectBound)};
}

std::optional<NoAnswer> unansweredCall(const ISC_STATUS* status)
{
    if (t_unanswered.status != status || !callFailed(status))
        return std::nullopt;
    NoAnswer error(t_unanswered.words, isc_sqlcode(status), status[1], statusCodes(status));
    t_unanswered = {};
    return error;
}

} // namespace zq::fb
