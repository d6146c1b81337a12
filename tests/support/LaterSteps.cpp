// Taking a database back to an earlier schema step.
#include "tests/support/LaterSteps.h"

namespace zq::test {

void TakeBackRecordDeletions(zq::fb::FbSession& s)
{
    TakeBackOccurrenceTaskKey(s);
    // The row triggers read the table; the registration's trigger of the
    // records there are calls the start of a deletion, the links' trigger
    // the link check.
    for (const std::string& trigger :
         s.queryColumn("SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING 'ZQR_' AND "
                       "RDB$TRIGGER_NAME NOT IN ('ZQR_63_BIUD', 'ZQR_63_BUD', 'ZQR_63_AU')"))
        s.execute("DROP TRIGGER " + trigger);
    for (const char* procedure : {"ZQ_DELETION_BEGINS", "ZQ_LINK_CHECK"})
        s.execute(std::string("DROP PROCEDURE ") + procedure);
    s.execute("DROP TABLE ZQ_DELETING");
    s.execute("DELETE FROM SCHEMA_STEP WHERE STEP >= 15");
}

void TakeBackOccurrenceTaskKey(zq::fb::FbSession& s)
{
    s.execute("ALTER TABLE TASK_RECURRENCE DROP CONSTRAINT ZQ_OCCURRENCE_TASK");
    s.execute("DELETE FROM SCHEMA_STEP WHERE STEP >= 19");
}

} // namespace zq::test
