// A whole zqDesk database checked through a session of its own.
#include "platform/fbcreate/WholeDatabase.h"

#include "platform/fbcreate/Interruption.h"

#include <optional>

namespace zq::fb {

void refuseUnlessWhole(const Target& target, const std::string& whatToDo)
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
        if (session->queryValue(wholeDatabaseQuery()) == "1")
            return;
    } catch (const Interrupted&) {
        throw;
    } catch (const FbError& e) {
        // The engine's own tables cannot be read: no whole database either.
        throw refusal(e);
    }
    throw refusal(FbError(""));
}

} // namespace zq::fb
