// Login statements tried again while another program changes the logins.
#include "platform/fbcreate/LoginStatement.h"

#include "platform/fbcreate/CallWatchdog.h"
#include "platform/fbcreate/FbStatusText.h"
#include "platform/fbcreate/FbTransaction.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

namespace zq::fb {
namespace {

// The pause before try `next` (2, 3, ...): 50 ms, doubled for each try
// after up to 800 ms, a random half of it more or less, so that programs
// that met each other do not meet again at the same moment. A change of
// logins takes some 50 ms on the server; the pauses give several programs
// changing logins at once time to take their turns.
std::chrono::milliseconds pauseBefore(int next)
{
    thread_local std::minstd_rand random(std::random_device {}());
    const int base = 50 << std::min(next - 2, 4);
    return std::chrono::milliseconds(base / 2 + static_cast<int>(random() % static_cast<unsigned>(base)));
}

// One try: the statement in a transaction of its own, committed.
bool executeOnce(ISC_STATUS* status, isc_db_handle* db, const std::string& sql)
{
    FbTransaction tr(status, db);
    if (status[1])
        return false;
    {
        // The statement may hold a password: its words never do.
        const WatchedCall call(status, "a statement on the server's logins", *db, OrdinaryCallBound);
        if (isc_dsql_execute_immediate(status, db, tr.handle(), 0, sql.c_str(), 3, nullptr))
            return false;
    }
    return tr.commit(status);
}

} // namespace

bool isUpdateConflict(const ISC_STATUS* status)
{
    // The vector holds pairs of an argument's kind and its value; a counted
    // string takes two values.
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        if (kind == isc_arg_gds && (*p == isc_deadlock || *p == isc_update_conflict))
            return true;
        p += kind == isc_arg_cstring ? 2 : 1;
    }
    return false;
}

LoginStatementOutcome executeLoginStatement(ISC_STATUS* status, isc_db_handle* db, const std::string& sql)
{
    LoginStatementOutcome outcome;
    while (true) {
        ++outcome.tries;
        if (executeOnce(status, db, sql)) {
            outcome.done = true;
            return outcome;
        }
        if (outcome.tries >= LoginStatementTries || !isUpdateConflict(status))
            return outcome;
        std::this_thread::sleep_for(pauseBefore(outcome.tries + 1));
    }
}

std::string loginStatementError(std::string_view what, const LoginStatementOutcome& outcome, const ISC_STATUS* status)
{
    std::string text(what);
    text += " failed";
    if (outcome.tries > 1)
        text += " after " + std::to_string(outcome.tries) + " tries";
    return text + ": " + statusText(status);
}

} // namespace zq::fb
