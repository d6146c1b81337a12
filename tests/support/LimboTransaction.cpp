// Transactions left in limbo for the tests, made and ended with the client
// library's two-phase calls.
#include "tests/support/LimboTransaction.h"

#include "platform/fbcreate/FbParamBlock.h"
#include "platform/fbcreate/FbStatusText.h"

#include <ibase.h>

#include <vector>

namespace zq::test {
namespace {

void check(const ISC_STATUS* status, const std::string& what)
{
    if (status[0] == 1 && status[1] != 0)
        throw zq::fb::FbError(what + ": " + zq::fb::statusText(status), isc_sqlcode(status), status[1]);
}

// A raw attachment: the session class has no two-phase calls, and this one
// must not be detached by anybody but the server.
isc_db_handle Attach(const zq::fb::Target& who)
{
    std::vector<char> dpb{static_cast<char>(isc_dpb_version1)};
    zq::fb::addParam(dpb, isc_dpb_user_name, who.user);
    if (!who.password.empty())
        zq::fb::addParam(dpb, isc_dpb_password, who.password);
    ISC_STATUS_ARRAY st;
    isc_db_handle db = 0;
    isc_attach_database(st, 0, who.database.c_str(), &db, static_cast<short>(dpb.size()), dpb.data());
    check(st, "attach " + who.database);
    return db;
}

} // namespace

std::int64_t LeaveTransactionInLimbo(const zq::fb::Target& writer, const zq::fb::Target& ender, const std::string& sql)
{
    ISC_STATUS_ARRAY st;
    isc_db_handle db = Attach(writer);
    isc_tr_handle tr = 0;
    isc_start_transaction(st, &tr, 1, &db, 0, nullptr);
    check(st, "start transaction");
    isc_dsql_execute_immediate(st, &db, &tr, 0, sql.c_str(), 3, nullptr);
    check(st, "execute");
    isc_prepare_transaction(st, &tr);
    check(st, "prepare");
    const char items[] = {isc_info_tra_id, isc_info_end};
    char answer[32] = {};
    isc_transaction_info(st, &tr, sizeof items, items, sizeof answer, answer);
    check(st, "transaction info");
    const short length = static_cast<short>(isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(answer + 1), 2));
    const std::int64_t number = isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(answer + 3), length);
    {
        zq::fb::FbSession server = zq::fb::FbSession::attach(ender);
        server.execute("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                       "MON$SYSTEM_FLAG = 0 AND EXISTS (SELECT 1 FROM MON$TRANSACTIONS t WHERE t.MON$ATTACHMENT_ID = "
                       "MON$ATTACHMENTS.MON$ATTACHMENT_ID AND t.MON$TRANSACTION_ID = " + std::to_string(number) + ")");
    }
    isc_detach_database(st, &db);  // refused: the server ended it
    return number;
}

void EndTransactionInLimbo(const zq::fb::Target& who, std::int64_t number, bool commit)
{
    ISC_STATUS_ARRAY st;
    isc_db_handle db = Attach(who);
    isc_tr_handle tr = 0;
    const ISC_LONG id = static_cast<ISC_LONG>(number);
    isc_reconnect_transaction(st, &db, &tr, sizeof id, reinterpret_cast<const ISC_SCHAR*>(&id));
    std::string error;
    if (st[0] == 1 && st[1] != 0)
        error = "reconnect: " + zq::fb::statusText(st);
    else if (commit ? isc_commit_transaction(st, &tr) : isc_rollback_transaction(st, &tr))
        error = "end: " + zq::fb::statusText(st);
    ISC_STATUS_ARRAY detach;
    isc_detach_database(detach, &db);
    if (!error.empty())
        throw zq::fb::FbError("transaction " + std::to_string(number) + " in limbo: " + error);
}

} // namespace zq::test
