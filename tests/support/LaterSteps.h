// A database of the current scripts taken back to an earlier schema step
// for the upgrade tests: what later steps made that the upgrade scripts use
// is dropped with what uses it, and their rows of SCHEMA_STEP go, so that
// the upgrade makes it all again as it does on a database of that step.
#pragma once

#include "platform/fbcreate/FbSession.h"

namespace zq::test {

// Takes the database back to step 14: drops ZQ_DELETING, the table of the
// records a transaction deletes (step 015), with what reads it (the triggers
// that keep the records, the link check, the start of a deletion), what the
// later steps made (TakeBackOccurrenceTaskKey), and the rows of the steps
// from 15 on. The triggers and routines of the upgrade scripts come back
// with the next upgrade.
void TakeBackRecordDeletions(zq::fb::FbSession& session);

// Takes the database back to step 18: drops the key by which an occurrence
// names its own task (ZQ_OCCURRENCE_TASK, step 019), so that rows naming a
// task that is gone can be written as an older database had them, and the
// rows of the steps from 19 on.
void TakeBackOccurrenceTaskKey(zq::fb::FbSession& session);

} // namespace zq::test
