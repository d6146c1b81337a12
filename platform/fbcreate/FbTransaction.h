// A libfbclient transaction for the life of a scope: started when made, rolled
// back at the end of the scope unless committed. Shared by the direct
// sessions and the user administration. Its calls are watched for an answer
// (CallWatchdog.h; zqCreateDb only).
#pragma once

#include "platform/fbcreate/CallWatchdog.h"

#include <ibase.h>

#include <span>

namespace zq::fb {

class FbTransaction
{
public:
    // Starts a transaction on `db` with the parameter block `tpb` (empty: the
    // server's default). `status` holds the server's answer: when it refused
    // (status[1] != 0) there is no transaction and nothing to roll back.
    // `length` is that of its end, a commit or rollback: the work of a
    // schema step's transaction is done as it ends.
    FbTransaction(ISC_STATUS* status, isc_db_handle* db, std::span<const char> tpb = {},
                  CallLength length = CallLength::Ordinary)
        : m_db(*db), m_endBound(boundOf(length))
    {
        const WatchedCall call(status, "the start of a transaction", m_db, OrdinaryCallBound);
        isc_start_transaction(status, &m_tr, 1, db, static_cast<unsigned short>(tpb.size()),
                              tpb.empty() ? nullptr : tpb.data());
    }
    ~FbTransaction()
    {
        if (m_tr) {
            ISC_STATUS_ARRAY st{};
            const WatchedCall call(st, "rollback", m_db, m_endBound);
            isc_rollback_transaction(st, &m_tr);
        }
    }
    FbTransaction(const FbTransaction&) = delete;
    FbTransaction& operator=(const FbTransaction&) = delete;

    // False, with the server's answer in `status`, when the commit is
    // refused: the transaction is then rolled back at the end of the scope.
    bool commit(ISC_STATUS* status)
    {
        const WatchedCall call(status, "commit", m_db, m_endBound);
        if (isc_commit_transaction(status, &m_tr))
            return false;
        m_tr = 0;
        return true;
    }
    isc_tr_handle* handle() { return &m_tr; }

private:
    unsigned int m_db;  // isc_db_handle
    std::chrono::seconds m_endBound;
    isc_tr_handle m_tr = 0;
};

} // namespace zq::fb
