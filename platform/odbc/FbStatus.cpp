// Mapping of Firebird errors to SQLSTATEs.
#include "platform/odbc/FbStatus.h"

#include "platform/fbcreate/FbStatusText.h"

#include <string>
#include <vector>

namespace zq::odbc {
namespace {

// Every GDS code in the vector, in order.
std::vector<ISC_STATUS> gdsCodes(const ISC_STATUS* status)
{
    std::vector<ISC_STATUS> codes;
    const ISC_STATUS* p = status;
    while (*p != isc_arg_end) {
        const ISC_STATUS kind = *p++;
        switch (kind) {
        case isc_arg_gds:
            codes.push_back(*p++);
            break;
        case isc_arg_cstring:
            p += 2;
            break;
        default:
            ++p;
            break;
        }
    }
    return codes;
}

struct StateByCode {
    ISC_STATUS code;
    const char* state;
};

// First match wins, searched over every code of the vector, so the specific
// entries come before general ones.
// Every network error and a database handle that the client library has
// dropped mean the link is gone (08S01); a failed attach turns them into
// 08001 itself.
constexpr StateByCode kStates[] = {
    {isc_network_error, "08S01"},
    {isc_net_read_err, "08S01"},
    {isc_net_write_err, "08S01"},
    {isc_net_connect_err, "08S01"},
    {isc_net_connect_listen_err, "08S01"},
    {isc_net_event_connect_err, "08S01"},
    {isc_net_event_listen_err, "08S01"},
    {isc_net_event_connect_timeout, "08S01"},
    {isc_net_lookup_err, "08S01"},
    {isc_net_init_error, "08S01"},
    {isc_net_server_shutdown, "08S01"},
    {isc_lost_db_connection, "08S01"},
    {isc_conn_lost, "08S01"},
    {isc_bad_db_handle, "08S01"},
    {isc_att_shutdown, "08S01"},
    {isc_shutdown, "08S01"},
    {isc_cancelled, "HY008"},
    {isc_login, "28000"},
    {isc_unique_key_violation, "23000"},
    {isc_no_dup, "23000"},
    {isc_foreign_key, "23000"},
    {isc_primary_key_ref, "23000"},
    {isc_check_constraint, "23000"},
    {isc_not_valid, "23000"},
    {isc_integ_fail, "23000"},
    {isc_update_conflict, "40001"},
    {isc_deadlock, "40001"},
    {isc_lock_conflict, "40001"},
    {isc_lock_timeout, "40001"},
    {isc_string_truncation, "22001"},
    {isc_convert_error, "22018"},
    {isc_arith_except, "22003"},
    {isc_dsql_relation_err, "42S02"},
    {isc_dsql_field_err, "42S22"},
    {isc_dsql_token_unk_err, "42000"},
    {isc_read_only_trans, "25000"},
    {isc_io_error, "08001"},
    {isc_bad_db_format, "08001"},
    {isc_unavailable, "08001"},
};

std::string messages(const ISC_STATUS* status) { return zq::fb::statusText(status); }

} // namespace

const char* sqlStateFor(const ISC_STATUS* status)
{
    const auto codes = gdsCodes(status);
    for (const auto& entry : kStates)
        for (ISC_STATUS c : codes)
            if (c == entry.code)
                return entry.state;
    switch (isc_sqlcode(status)) {
    case -104: // syntax
    case -607: // metadata update
    case -551: // no permission
        return "42000";
    case -204:
        return "42S02";
    case -206:
        return "42S22";
    default:
        return "HY000";
    }
}

bool isConnectionLost(const ISC_STATUS* status) { return std::string(sqlStateFor(status)) == "08S01"; }

bool isEndedByServer(const ISC_STATUS* status)
{
    for (const ISC_STATUS code : gdsCodes(status))
        if (code == isc_att_shutdown || code == isc_shutdown)
            return true;
    return false;
}

OdbcError statusError(const ISC_STATUS* status, const char* context)
{
    const auto codes = gdsCodes(status);
    std::string text = "[Firebird]";
    if (context) {
        text += context;
        text += ": ";
    }
    text += messages(status);
    // Every GDS code of the status, the main one first.
    if (!codes.empty()) {
        text += " (GDS ";
        for (size_t i = 0; i < codes.size(); ++i)
            text += (i ? ", " : "") + std::to_string(codes[i]);
        text += ")";
    }
    return OdbcError(sqlStateFor(status), text, static_cast<SQLINTEGER>(isc_sqlcode(status)));
}

} // namespace zq::odbc
