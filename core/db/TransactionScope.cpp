// A transaction for the length of a block (see TransactionScope.h).
#include "core/db/TransactionScope.h"

#include "core/db/CExtDatabase.h"

#include "core/CurrentException.h"

#include <stdexcept>

namespace zq::db {

TransactionScope::TransactionScope(CExtDatabase& db, Mode mode) : m_db(db)
{
    if (!db.NoTransPending()) {
        // The open transaction is a caller's: its Commit here would commit
        // the caller's half-done work.
        if (mode == Mode::Own)
            throw std::logic_error("TransactionScope: a transaction is already open on this connection; "
                                   "a scope inside it joins it (Mode::JoinOpen)");
        m_begun = true;
        return;
    }
    m_owns = true;
    m_begun = db.BeginTrans();
}

TransactionScope::~TransactionScope()
{
    Rollback();
}

bool TransactionScope::Commit()
{
    if (!m_owns)
        return m_begun;
    const bool ok = m_db.CommitTrans();
    m_ended = ok;
    return ok;
}

void TransactionScope::Rollback()
{
    if (!m_owns || m_ended)
        return;
    m_ended = true;
    if (!m_db.InTransaction())
        return;
    try {
        m_db.Rollback();
    } catch (...) {
        zq::LogCurrentException(QStringLiteral("TransactionScope"), LogLevel::Error);
    }
}

} // namespace zq::db
