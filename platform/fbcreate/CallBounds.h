// How long zqCreateDb waits for the server's answer to a call of the client
// library before it gives up on the call (CallWatchdog.h). The library
// itself waits without end once a connection stands: an office saw the
// command hang for good in the library's poll while the server never read
// the request it had been sent.
#pragma once

#include <chrono>
#include <string>

namespace zq::fb {

// Whether a call may legitimately take long: a statement of a schema step or
// script, and the end of its transaction (Firebird builds the indexes and
// makes the tables a transaction defined as it commits it). Everything else
// is ordinary.
enum class CallLength { Ordinary, Long };

// | bound            | time   | why |
// | connect          | 15 s   | given to the client library as the attach's own connect timeout: a server that is there accepts the connection and answers its first packet at once, also behind a slow link |
// | ordinary call    | 60 s   | a query, a commit, an attach or a call of the services manager takes milliseconds on a healthy server and seconds on a busy one; a minute without an answer is a server that does not answer |
// | long statement   | 30 min | a step's statement rewrites whole tables and a commit builds their indexes: on a large office database that is legitimately many minutes; half an hour without an answer is no longer work |
// | answer to cancel | 10 s   | a server that runs answers a cancel at its next check, within milliseconds; one that has not in ten seconds will not |
inline constexpr std::chrono::seconds ConnectBound{15};
inline constexpr std::chrono::seconds OrdinaryCallBound{60};
inline constexpr std::chrono::seconds LongStatementBound{30 * 60};
inline constexpr std::chrono::seconds CancelAnswerBound{10};

constexpr std::chrono::seconds boundOf(CallLength length)
{
    return length == CallLength::Long ? LongStatementBound : OrdinaryCallBound;
}

// "60 s", "30 min": a bound as the command says it.
inline std::string boundWords(std::chrono::seconds bound)
{
    const auto s = bound.count();
    return s >= 120 && s % 60 == 0 ? std::to_string(s / 60) + " min" : std::to_string(s) + " s";
}

} // namespace zq::fb
