// zqStartCache: registers the system tables the database facade needs in
// its cache (ATABLE, EXPORT_PAIR, REGISTRATION and the other system tables)
// while the modules load, before the connection opens. The edition module
// registers the same tables with its own start cache; whichever comes first
// wins and the other registrations are kept out (the updater answers the
// object already registered).
#include "protocol/DynProtocol.h"
#include "protocol/ModuleLifeCycle.h"

#include "core/CAppLog.h"
#include "core/CZQException.h"
#include "facade/CDynDatabase.h"
#include "facade/SystemStartCache.h"

namespace {

void Loaded(s_DynServices* services, s_DynModule* module)
{
    module->name = QStringLiteral("Start cache");
    CDynDatabase* facade = services->GetDatabase();
    if (!facade)
        throw CZQException(QStringLiteral("No database facade"));
    zq::facade::RegisterSystemStartCache(*facade);
}

constexpr zq::dyn::ModuleLifeCycle LifeCycle {.loaded = Loaded};

} // namespace

ZQ_MODULE_ENTRY(LifeCycle, zq::dyn::NoNeeds);
