// A colleague's open transaction that reserves tables, as his plain SQL may
// ("SET TRANSACTION ... RESERVING ..." in his own client), or holds what he
// wrote in it: on a connection of its own, held from its making until End,
// Commit or the end of the object (then rolled back).
#pragma once

#include "platform/fbcreate/FbSession.h"

#include <cstdint>
#include <string>

namespace zq::test {

class TableReservation
{
public:
    // `setTransaction` is the whole statement, e.g. "SET TRANSACTION READ
    // COMMITTED RESERVING ACCOUNT FOR PROTECTED WRITE".
    TableReservation(const zq::fb::Target& who, const std::string& setTransaction);
    ~TableReservation();
    TableReservation(const TableReservation&) = delete;
    TableReservation& operator=(const TableReservation&) = delete;

    bool Held() const { return m_tr != 0; }
    // Why it is not held (empty while it is).
    const std::string& Error() const { return m_error; }
    // The colleague ends his transaction (rolled back).
    void End();
    // A statement of his in the transaction, its writes held until it ends;
    // false, with Error() saying why, when the server refused it.
    bool Execute(const std::string& sql);
    // He commits the transaction; false, with Error(), when refused (it is
    // then rolled back at the end).
    bool Commit();
    // The first phase of a two-phase commit: the transaction prepared, its
    // number returned; 0, with Error(), when refused.
    std::int64_t Prepare();

private:
    unsigned int m_db = 0;  // isc_db_handle
    unsigned int m_tr = 0;  // isc_tr_handle
    std::string m_error;
};

} // namespace zq::test
