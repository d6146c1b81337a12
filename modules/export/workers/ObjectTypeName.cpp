// The record kind's name of the note and file workers.
#include "modules/export/workers/ObjectTypeName.h"

namespace zq::xfer {

QString ObjectTypeName(const WorkerEnv& env, std::int64_t rID)
{
    if (!env.facade || rID <= 0)
        return {};
    s_ObjectType type;
    return env.facade->rID2ObjectType(type, rID, true).NAME;
}

} // namespace zq::xfer
