// A whole zqDesk database checked through a session of its own.
#include "platform/fbcreate/WholeDatabase.h"

#include "platform/fbcreate/Interruption.h"

#include <optional>

namespace zq::fb {

void refuseUnlessWhole(const Target& target, const std::string& whatToDo, bool withoutTablesToo)
{
    const auto refusal = [&](const FbError& cause) {
        return FbError(noWholeDatabase(target.database) + whatToDo, cause.sqlcode(), cause.gdscode(), cause.codes());
    };
    std::optional<FbSession> session;
    try {
        session.emplace(FbSession::attach(target));
    } catch (const FbError& e) {
        if (attachMetNoWholeDatabase(e.codes(), e.what()))
            throw refusal(e);
        return;
    }
    try {
        const std::string read = session->queryValue(wholenessQuery());
        if (read == std::to_string(static_cast<int>(Wholeness::Whole))
            || (!withoutTablesToo && read == std::to_string(static_cast<int>(Wholeness::WithoutTables))))
            return;
    } catch (const FbError& e) {
        // A signal's cancel is no answer: the caller's run says the
        // interruption as it says it anywhere else before its first change.
        if (interruption() != 0)
            return;
        // The engine's own tables cannot be read: no whole database either.
        throw refusal(e);
    }
    throw refusal(FbError(""));
}

} // namespace zq::fb
