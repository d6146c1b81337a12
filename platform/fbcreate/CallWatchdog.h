// zqCreateDb's watchdog over the calls it makes into the client library:
// every blocking call (attach, statement, commit, a call of the services
// manager) is watched for the time of its bound (CallBounds.h). One without
// an answer by then is cancelled on its attachment, and its session throws
// NoAnswer; where there is nothing to cancel (an attach under way, a call of
// the services manager), or the server answers not even the cancel, the
// process ends at once in one line: a call the server never answers would
// otherwise keep the command waiting for good. The watchdog's cancel is
// marked on its call before it is sent, so that its error is not taken for
// an interruption's (Interruption.h, which cancels calls too).
#pragma once

#include "platform/fbcreate/CallBounds.h"
#include "platform/fbcreate/FbSession.h"

#include <ibase.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zq::fb {

// The error of a call the server did not answer within its bound: "the
// server did not answer <what> within N s".
class NoAnswer : public FbError {
public:
    using FbError::FbError;
};

// Made in zqCreateDb's main after watchInterruptions(): the watchdog's
// thread, for the life of the process. Without it (the program zqDesk, the
// tests' own sessions) calls are not watched and nothing ends.
void watchCalls();

// One call into the client library for the life of a scope: made just
// before the call, with the status vector the call answers in. `what` says
// the call ("attach localhost:/srv/office.fdb", "commit"): the words of
// its NoAnswer and of the process's end. `db` is the attachment the call
// runs on (isc_db_handle), 0 where it has none to cancel.
class WatchedCall {
public:
    WatchedCall(const ISC_STATUS* status, std::string_view what, unsigned int db, std::chrono::seconds bound);
    // An attach, a create or the services manager's attach, which the
    // client library ends itself after ConnectBound where the server sends
    // no first answer: such an end is said as no answer too.
    static WatchedCall connect(const ISC_STATUS* status, std::string_view what);
    ~WatchedCall();
    WatchedCall(const WatchedCall&) = delete;
    WatchedCall& operator=(const WatchedCall&) = delete;

private:
    WatchedCall(const ISC_STATUS* status, std::string_view what, unsigned int db, std::chrono::seconds bound,
                bool connecting);

    const ISC_STATUS* m_status;
    std::uint64_t m_id = 0;  // 0: not watched
    bool m_connecting;
    std::chrono::steady_clock::time_point m_began;
};

// The error of a failed call answered in `status`, where that call went
// unanswered (its WatchedCall has ended since): NoAnswer with the server's
// codes; none for any other failure.
std::optional<NoAnswer> unansweredCall(const ISC_STATUS* status);

} // namespace zq::fb
