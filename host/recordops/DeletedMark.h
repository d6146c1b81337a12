// A deleted record's registration: it stays (its number and RID text name
// no other record), marked deleted, so that everyone reads the record as
// gone. Once the record's rows and the links naming it are gone, the
// database ends the record with the mark (schema/960_record_triggers.sql):
// a colleague's later link to it is refused, and one he is making meanwhile
// holds the deletion up until it is refused or his link is. A user keeps
// his user row and with it stays named.
#pragma once

struct s_Registration;
class CDynDatabase;

namespace zq::host::recordops {

// Inside the caller's transaction: marks the registration deleted and drops
// it from this client's cache. Database errors are thrown.
void MarkDeleted(CDynDatabase& db, const s_Registration& reg);

} // namespace zq::host::recordops
