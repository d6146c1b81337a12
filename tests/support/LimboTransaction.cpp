// Transactions left in limbo for the tests.
#include "tests/support/LimboTransaction.h"

#include "tests/support/TableReservation.h"

namespace zq::test {

std::int64_t LeaveTransactionInLimbo(const zq::fb::Target& writer, const zq::fb::Target& ender, const std::string& sql)
{
    TableReservation program(writer, "SET TRANSACTION");
    std::int64_t number = 0;
    if (!program.Held() || !program.Execute(sql) || (number = program.Prepare()) == 0)
        throw zq::fb::FbError("leaving a transaction in limbo: " + program.Error());
    // Its program gone: the server ends the connection, the prepared
    // transaction stays (its own end at the object's end is refused).
    zq::fb::FbSession::attach(ender).execute(
        "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0 AND "
        "EXISTS (SELECT 1 FROM MON$TRANSACTIONS t WHERE t.MON$ATTACHMENT_ID = MON$ATTACHMENTS.MON$ATTACHMENT_ID AND "
        "t.MON$TRANSACTION_ID = " + std::to_string(number) + ")");
    return number;
}

} // namespace zq::test
