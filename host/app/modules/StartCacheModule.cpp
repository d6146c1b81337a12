// zqStartCache: registers the system tables the database facade needs in
// its cache (ATABLE, EXPORT_PAIR, REGISTRATION and the other system tables)
// while the modules load, before the connection opens. The edition module
// registers the same tables with its own start cache; whichever comes first
// wins and the other registrations are kept out (the updater answers the
// object already registered).
#include "protocol/DynProtocol.h"

#include "core/CAppLog.h"
#include "facade/CDynDatabase.h"
#include "facade/SystemStartCache.h"

#include <type_traits>

ZQ_MODULE_EXPORT int Init(s_DynServices* services, s_DynModule* module, int phase)
{
    if (phase != DYNPHASE_LOAD)
        return 0;
    module->name = QStringLiteral("Start cache");
    CDynDatabase* facade = services->GetDatabase();
    if (!facade) {
        services->GetLog()->LogSource(QStringLiteral("zqStartCache"), LogLevel::Error, u"No database facade");
        return 1;
    }
    zq::facade::RegisterSystemStartCache(*facade);
    return 0;
}

static_assert(std::is_same_v<decltype(&Init), DynInitProc>);
