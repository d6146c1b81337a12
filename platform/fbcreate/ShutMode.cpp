// A database's shutdown state from its header page, through the services
// manager's statistics action (the header only).
#include "platform/fbcreate/ShutMode.h"

#include "platform/fbcreate/FbParamBlock.h"

#include <ibase.h>

#include <string>
#include <vector>

namespace zq::fb {
namespace {

// The services manager of the target's server ("host:service_mgr"), or the
// embedded engine's; the database's path as that manager sees it.
std::pair<std::string, std::string> managerAndPath(const Target& target)
{
    if (!target.isServer())
        return {"service_mgr", target.database};
    const auto colon = target.database.find(':');
    return {target.database.substr(0, colon + 1) + "service_mgr", target.database.substr(colon + 1)};
}

// A service parameter block item with a two-byte length.
void addLongParam(std::vector<char>& block, char tag, const std::string& value)
{
    block.push_back(tag);
    block.push_back(static_cast<char>(value.size() & 0xFF));
    block.push_back(static_cast<char>((value.size() >> 8) & 0xFF));
    block.insert(block.end(), value.begin(), value.end());
}

class Service {
public:
    explicit Service(const Target& target, const std::string& manager)
    {
        std::vector<char> spb{static_cast<char>(isc_spb_version), static_cast<char>(isc_spb_current_version)};
        addParam(spb, isc_spb_user_name, target.user.empty() ? std::string("SYSDBA") : target.user);
        if (!target.password.empty())
            addParam(spb, isc_spb_password, target.password);
        ISC_STATUS_ARRAY st;
        isc_service_attach(st, 0, manager.c_str(), &m_handle, static_cast<unsigned short>(spb.size()), spb.data());
        if (st[0] == 1 && st[1] != 0)
            m_handle = 0;
    }
    ~Service()
    {
        if (m_handle) {
            ISC_STATUS_ARRAY st;
            isc_service_detach(st, &m_handle);
        }
    }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    bool attached() const { return m_handle != 0; }

    // The header's lines, as the statistics tool prints them; empty where
    // the manager refused.
    std::string headerText(const std::string& path)
    {
        std::vector<char> request{static_cast<char>(isc_action_svc_db_stats)};
        addLongParam(request, isc_spb_dbname, path);
        request.push_back(static_cast<char>(isc_spb_options));
        for (int i = 0; i < 4; ++i)
            request.push_back(static_cast<char>((isc_spb_sts_hdr_pages >> (8 * i)) & 0xFF));
        ISC_STATUS_ARRAY st;
        isc_service_start(st, &m_handle, nullptr, static_cast<unsigned short>(request.size()), request.data());
        if (st[0] == 1 && st[1] != 0)
            return {};
        std::string text;
        const char items[] = {isc_info_svc_line};
        std::vector<char> answer(8192);
        for (int lines = 0; lines < 1000; ++lines) {
            isc_service_query(st, &m_handle, nullptr, 0, nullptr, sizeof items, items,
                              static_cast<unsigned short>(answer.size()), answer.data());
            if ((st[0] == 1 && st[1] != 0) || answer[0] != isc_info_svc_line)
                break;
            const auto length = static_cast<std::size_t>(
                isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(answer.data() + 1), 2));
            if (length == 0 || length + 3 > answer.size())
                break;
            text.append(answer.data() + 3, length).push_back('\n');
        }
        return text;
    }

private:
    isc_svc_handle m_handle = 0;
};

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

} // namespace

ShutMode shutModeOf(const Target& target)
{
    const auto [manager, path] = managerAndPath(target);
    Service service(target, manager);
    if (!service.attached())
        return ShutMode::Unknown;
    return modeOfHeader(service.headerText(path));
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
