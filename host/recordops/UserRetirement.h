// Deleting a user keeps who he was: his user row stays, with its
// registration marked deleted, so that the records he owned still say whose
// they were (the lists' owner texts read the name from it). What gave him
// access goes with the deletion: his group memberships and his rights to
// make records of a kind. His login was removed before (the user list
// refuses to delete a user who still has one).
#pragma once

struct s_Registration;
class CDynDatabase;

namespace zq::host::recordops {

// TRUE for the registration of a user record (table AUSER).
bool IsUserRecord(CDynDatabase& db, const s_Registration& reg);

// Inside the caller's transaction: the memberships and object rights of the
// user go and his registration is marked deleted. Database errors are thrown.
void RetireUser(CDynDatabase& db, const s_Registration& reg);

} // namespace zq::host::recordops
