// A database's shutdown state from its header page, through the services
// manager's statistics action (the header only), and set through its
// properties action.
#include "platform/fbcreate/ShutMode.h"

#include "platform/fbcreate/ServiceSession.h"

#include <ibase.h>

#include <string>
#include <vector>

namespace zq::fb {
namespace {

// The header's "Attributes" line holds the state in the statistics tool's
// words ("force write, full shutdown").
ShutMode modeOfHeader(const std::string& text)
{
    const auto at = text.find("Attributes");
    if (at == std::string::npos)  // none to name: an open database without forced writes
        return text.find("header page") != std::string::npos ? ShutMode::Open : ShutMode::Unknown;
    const std::string line = text.substr(at, text.find('\n', at) - at);
    if (line.find("full shutdown") != std::string::npos)
        return ShutMode::Full;
    if (line.find("single-user maintenance") != std::string::npos)
        return ShutMode::Single;
    if (line.find("multi-user maintenance") != std::string::npos)
        return ShutMode::Multi;
    return ShutMode::Open;
}

std::vector<char> properties(const ServiceSession& service)
{
    std::vector<char> action{static_cast<char>(isc_action_svc_properties)};
    addDatabaseName(action, service.path());
    return action;
}

} // namespace

ShutMode readShutMode(const Target& target)
{
    ServiceSession service(target);
    std::vector<char> action{static_cast<char>(isc_action_svc_db_stats)};
    addDatabaseName(action, service.path());
    addServiceNumber(action, isc_spb_options, isc_spb_sts_hdr_pages);
    return modeOfHeader(service.run(action));
}

ShutMode shutModeOf(const Target& target)
{
    try {
        return readShutMode(target);
    } catch (const FbError&) {
        return ShutMode::Unknown;
    }
}

void shutDatabase(const Target& target, ShutMode mode, std::chrono::seconds wait)
{
    ServiceSession service(target);
    std::vector<char> action = properties(service);
    addServiceByte(action, isc_spb_prp_shutdown_mode,
                   mode == ShutMode::Multi  ? isc_spb_prp_sm_multi
                   : mode == ShutMode::Full ? isc_spb_prp_sm_full
                                            : isc_spb_prp_sm_single);
    addServiceNumber(action, isc_spb_prp_attachments_shutdown, static_cast<unsigned int>(wait.count()));
    service.run(action);
}

void bringOnline(const Target& target, ShutMode mode)
{
    ServiceSession service(target);
    std::vector<char> action = properties(service);
    addServiceByte(action, isc_spb_prp_online_mode,
                   mode == ShutMode::Multi ? isc_spb_prp_sm_multi : isc_spb_prp_sm_normal);
    service.run(action);
    // The manager does not always pass on a refusal that came after it
    // answered: the header says whether it was opened.
    if (readShutMode(target) != mode)
        throw FbError("database " + service.path() + " shutdown (it was not opened)", 0, isc_shutdown, {isc_shutdown});
}

const char* shutModeWords(ShutMode mode)
{
    switch (mode) {
    case ShutMode::Open: return "open to every login";
    case ShutMode::Multi: return "shut to every login but SYSDBA and its owner (multi-user maintenance)";
    case ShutMode::Single: return "shut to all but one connection of SYSDBA or its owner (single-user maintenance)";
    case ShutMode::Full: return "shut to every connection (full shutdown)";
    case ShutMode::Unknown: break;
    }
    return "in a state its header does not tell";
}

} // namespace zq::fb
