// A record's whole REGISTRATION row written back on its own: a change of its
// owner, group or lock that goes to the database apart from its data.
#pragma once

#include "catalogue/CDAOTabRegistration.h"

class CDynDatabase;

namespace zq::facade {

// Writes the row in a transaction of its own (none may be open on the main
// connection); throws CDBException, rolled back, when the database refuses it
// or nothing was written.
void WriteRegistrationRow(CDynDatabase& db, s_Registration& row);

} // namespace zq::facade
