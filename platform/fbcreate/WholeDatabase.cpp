// A whole zqDesk database checked through a session of its own.
#include "platform/fbcreate/WholeDatabase.h"

#include "platform/fbcreate/Interruption.h"

#include <optional>
#include <thread>

namespace zq::fb {

namespace {

// A session ended under the check, or a call of it cancelled: no verdict.
bool endedUnderIt(const FbError& e)
{
    for (const long code : {isc_att_shutdown, isc_shutdown, isc_shutinprog, isc_network_error, isc_net_read_err,
                            isc_net_write_err, isc_lost_db_connection, isc_cancelled})
        if (e.hasCode(code))
            return true;
    return interruption() != 0;
}

// The check's session, or none where the attach failed otherwise than on a
// file that is no whole database; throws `refusal` where it failed so every
// time.
template <typename Refusal>
std::optional<FbSession> attachToCheck(const Target& target, const Refusal& refusal)
{
    for (int tries = 1;; ++tries) {
        try {
            return FbSession::attach(target);
        } catch (const FbError& e) {
            if (!attachMetNoWholeDatabase(e.codes(), e.what()) || interruption() != 0)
                return std::nullopt;
            if (tries == WholenessTries)
                throw refusal(e);
        }
        std::this_thread::sleep_for(WholenessPause);
    }
}

} // namespace

void refuseUnlessWhole(const Target& target, const std::string& whatToDo, bool withoutTablesToo)
{
    const auto refusal = [&](const FbError& cause) {
        return FbError(noWholeDatabase(target.database) + whatToDo, cause.sqlcode(), cause.gdscode(), cause.codes());
    };
    std::optional<FbSession> session = attachToCheck(target, refusal);
    if (!session)
        return;
    try {
        const std::string read = session->queryValue(wholenessQuery());
        if (read == std::to_string(static_cast<int>(Wholeness::Whole))
            || (!withoutTablesToo && read == std::to_string(static_cast<int>(Wholeness::WithoutTables))))
            return;
    } catch (const FbError& e) {
        // A signal's cancel is no answer, nor is a session another's
        // shutdown ended: the caller's own attach says what it meets.
        if (endedUnderIt(e))
            return;
        // The engine's own tables cannot be read: no whole database either.
        throw refusal(e);
    }
    throw refusal(FbError(""));
}

} // namespace zq::fb
