// A colleague's transaction reserving tables, through libfbclient.
#include "tests/support/TableReservation.h"

#include "platform/fbcreate/FbParamBlock.h"
#include "platform/fbcreate/FbStatusText.h"

#include <ibase.h>

#include <vector>

namespace zq::test {

// Failure is not thrown: a refused attach returns with both handles still 0, and a refused
// statement leaves m_tr at 0, so Held() is false and m_error has the reason.
TableReservation::TableReservation(const zq::fb::Target& who, const std::string& setTransaction)
{
    std::vector<char> dpb {static_cast<char>(isc_dpb_version1)};
    zq::fb::addParam(dpb, isc_dpb_user_name, who.user);
    zq::fb::addParam(dpb, isc_dpb_password, who.password);
    zq::fb::addParam(dpb, isc_dpb_lc_ctype, "NONE");
    ISC_STATUS_ARRAY st;
    if (isc_attach_database(st, 0, who.database.c_str(), &m_db, static_cast<short>(dpb.size()), dpb.data())) {
        m_error = "attach: " + zq::fb::statusText(st);
        return;
    }
    // A statement that starts a transaction hands it back in the handle.
    if (isc_dsql_execute_immediate(st, &m_db, &m_tr, 0, setTransaction.c_str(), 3, nullptr))
        m_error = setTransaction + ": " + zq::fb::statusText(st);
}

// The rollback comes first because the server refuses to detach a connection that still has an
// active transaction.
TableReservation::~TableReservation()
{
    End();
    if (m_db) {
        ISC_STATUS_ARRAY st;
        isc_detach_database(st, &m_db);
    }
}

// Clearing the handle even when the rollback fails makes a second call, such as the destructor's,
// do nothing.
void TableReservation::End()
{
    if (m_tr) {
        ISC_STATUS_ARRAY st;
        isc_rollback_transaction(st, &m_tr);
        m_tr = 0;
    }
}

bool TableReservation::Execute(const std::string& sql)
{
    ISC_STATUS_ARRAY st;
    // With no transaction the call is skipped and st stays unset, so the message reads st only
    // when m_tr is set.
    if (!m_tr || isc_dsql_execute_immediate(st, &m_db, &m_tr, 0, sql.c_str(), 3, nullptr)) {
        m_error = m_tr ? sql + ": " + zq::fb::statusText(st) : "no transaction";
        return false;
    }
    return true;
}

bool TableReservation::Commit()
{
    ISC_STATUS_ARRAY st;
    // A refused commit keeps m_tr, which leaves the transaction for End() to roll back.
    if (!m_tr || isc_commit_transaction(st, &m_tr)) {
        m_error = m_tr ? "commit: " + zq::fb::statusText(st) : "no transaction";
        return false;
    }
    m_tr = 0;
    return true;
}

// The handle stays set after success, so Commit() or End() can still finish the prepared
// transaction.
std::int64_t TableReservation::Prepare()
{
    ISC_STATUS_ARRAY st;
    if (!m_tr || isc_prepare_transaction(st, &m_tr)) {
        m_error = m_tr ? "prepare: " + zq::fb::statusText(st) : "no transaction";
        return 0;
    }
    const char items[] = {isc_info_tra_id, isc_info_end};
    char answer[32] = {};
    if (isc_transaction_info(st, &m_tr, sizeof items, items, sizeof answer, answer) || answer[0] != isc_info_tra_id) {
        m_error = "transaction info: " + zq::fb::statusText(st);
        return 0;
    }
    // The answer is an item byte, a two-byte length, then the number, low byte first: after the
    // item, 4 0 42 0 0 0 gives length 4 and number 42.
    const short length = static_cast<short>(isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(answer + 1), 2));
    return isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(answer + 3), length);
}

} // namespace zq::test
