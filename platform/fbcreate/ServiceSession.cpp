// The services manager's calls: attach, start an action, read its output.
#include "platform/fbcreate/ServiceSession.h"

#include "platform/fbcreate/CallWatchdog.h"
#include "platform/fbcreate/FbParamBlock.h"
#include "platform/fbcreate/FbStatusText.h"

#include <ibase.h>

#include <chrono>
#include <thread>

namespace zq::fb {
namespace {

bool failed(const ISC_STATUS* status) { return status[0] == 1 && status[1] != 0; }

[[noreturn]] void fail(const ISC_STATUS* status, const std::string& context)
{
    if (auto unanswered = unansweredCall(status))
        throw *unanswered;
    throw FbError(context + ": " + statusText(status), isc_sqlcode(status), status[1], statusCodes(status));
}

// "host:service_mgr" and the path on that host, or the embedded engine's
// manager and the local path.
std::pair<std::string, std::string> managerAndPath(const Target& target)
{
    if (!target.isServer())
        return {"service_mgr", target.database};
    const auto colon = target.database.find(':');
    return {target.database.substr(0, colon + 1) + "service_mgr", target.database.substr(colon + 1)};
}

// What an action does, in the words of its calls: "the services manager's
// shutdown of /srv/office.fdb". An action is its tag, the database's name
// (addDatabaseName) and then its items, whose first says what a change of
// the properties is.
std::string actionWords(const std::vector<char>& action, const std::string& path)
{
    const std::size_t items = action.size() >= 4 && action[1] == isc_spb_dbname
                                  ? 4 + static_cast<std::size_t>(isc_portable_integer(
                                            reinterpret_cast<const ISC_UCHAR*>(action.data() + 2), 2))
                                  : action.size();
    const char first = items < action.size() ? action[items] : 0;
    std::string what = "action on";
    if (!action.empty() && action[0] == isc_action_svc_db_stats)
        what = "header read of";
    else if (!action.empty() && action[0] == isc_action_svc_properties)
        what = first == isc_spb_prp_shutdown_mode ? "shutdown of"
               : first == isc_spb_prp_online_mode ? "opening of"
                                                  : "change of";
    return "the services manager's " + what + " " + path;
}

} // namespace

void addDatabaseName(std::vector<char>& action, const std::string& path)
{
    action.push_back(static_cast<char>(isc_spb_dbname));
    action.push_back(static_cast<char>(path.size() & 0xFF));
    action.push_back(static_cast<char>((path.size() >> 8) & 0xFF));
    action.insert(action.end(), path.begin(), path.end());
}

void addServiceByte(std::vector<char>& action, char tag, char value)
{
    action.push_back(tag);
    action.push_back(value);
}

void addServiceNumber(std::vector<char>& action, char tag, unsigned int value)
{
    action.push_back(tag);
    for (int i = 0; i < 4; ++i)
        action.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

ServiceSession::ServiceSession(const Target& target)
{
    const auto [manager, path] = managerAndPath(target);
    m_path = path;
    std::vector<char> spb{static_cast<char>(isc_spb_version), static_cast<char>(isc_spb_current_version)};
    addParam(spb, isc_spb_user_name, target.user.empty() ? std::string("SYSDBA") : target.user);
    if (!target.password.empty())
        addParam(spb, isc_spb_password, target.password);
    if (target.isServer())
        addParam(spb, isc_spb_connect_timeout, static_cast<int>(ConnectBound.count()));
    ISC_STATUS_ARRAY st{};
    isc_svc_handle handle = 0;
    {
        const auto call = WatchedCall::connect(st, "attach to the services manager of " + target.database);
        isc_service_attach(st, 0, manager.c_str(), &handle, static_cast<unsigned short>(spb.size()), spb.data());
    }
    if (failed(st))
        fail(st, "the services manager of " + target.database);
    m_handle = handle;
}

ServiceSession::~ServiceSession()
{
    ISC_STATUS_ARRAY st{};
    isc_svc_handle handle = m_handle;
    const WatchedCall call(st, "detach from the services manager", 0, OrdinaryCallBound);
    isc_service_detach(st, &handle);
}

std::string ServiceSession::run(const std::vector<char>& action)
{
    ISC_STATUS_ARRAY st{};
    isc_svc_handle handle = m_handle;
    const std::string what = actionWords(action, m_path);
    // The manager answers the start once the action has begun, and an
    // action that fails at once (a refused shutdown) with its error.
    {
        const WatchedCall call(st, what, 0, OrdinaryCallBound);
        isc_service_start(st, &handle, nullptr, static_cast<unsigned short>(action.size()), action.data());
    }
    if (failed(st))
        fail(st, m_path);
    // Its output, line by line, until an empty one.
    std::string text;
    std::vector<char> answer(8192);
    const char line[] = {isc_info_svc_line};
    for (int lines = 0; lines < 100000; ++lines) {
        {
            const WatchedCall call(st, what, 0, OrdinaryCallBound);
            isc_service_query(st, &handle, nullptr, 0, nullptr, sizeof line, line,
                              static_cast<unsigned short>(answer.size()), answer.data());
        }
        if (failed(st))
            fail(st, m_path);
        if (answer[0] != isc_info_svc_line)
            break;
        const auto length =
            static_cast<std::size_t>(isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(answer.data() + 1), 2));
        if (length == 0 || length + 3 > answer.size())
            break;
        text.append(answer.data() + 3, length).push_back('\n');
    }
    // An action without output may still be at work (the engine's attach
    // of a shutdown waits for others): until it has ended, its failure is
    // not known.
    const char running[] = {isc_info_svc_running};
    for (int polls = 0; polls < 6000; ++polls) {
        {
            const WatchedCall call(st, what, 0, OrdinaryCallBound);
            isc_service_query(st, &handle, nullptr, 0, nullptr, sizeof running, running,
                              static_cast<unsigned short>(answer.size()), answer.data());
        }
        if (failed(st))
            fail(st, m_path);
        if (answer[0] != isc_info_svc_running
            || isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(answer.data() + 1), 4) == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return text;
}

} // namespace zq::fb
