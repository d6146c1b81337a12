// One transaction on a connection for the length of a block: begun when the
// scope is made, rolled back when the scope ends without Commit, whatever
// ends it (a database error, std::bad_alloc, any other exception or an
// early return). The rollback is the connection's own (CExtDatabase::
// Rollback), so the caches' repairs kept for the transaction run as after
// any rollback.
#pragma once

class CExtDatabase;

namespace zq::db {

class TransactionScope
{
public:
    enum class Mode {
        Own,      // begins (and ends) a transaction of its own; refused
                  // (std::logic_error) while one is open on the connection
        JoinOpen, // joins a transaction a caller has open: it ends there
    };

    explicit TransactionScope(CExtDatabase& db, Mode mode = Mode::Own);
    // Rolls back unless committed; a failing rollback is logged.
    ~TransactionScope();
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

    // Commits the scope's own transaction (nothing for a joined one). A
    // failed commit throws and leaves the transaction to the scope's
    // rollback. Answers what CommitTrans answered.
    bool Commit();
    // Rolls back now, before what the caller does next (a failing rollback
    // is logged); the scope then has nothing left to do.
    void Rollback();

    // The scope began the transaction (false: joined one, or the connection
    // is not open).
    bool Owns() const { return m_owns; }
    bool Begun() const { return m_begun; }

private:
    CExtDatabase& m_db;
    bool m_owns = false;
    bool m_begun = false;
    bool m_ended = false;
};

} // namespace zq::db
