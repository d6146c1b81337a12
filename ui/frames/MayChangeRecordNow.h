// The rights rule asked on a record as the database holds it now (not as a
// list or a window cached it), and the refusal said.
#pragma once

#include <QString>

#include <cstdint>

class CDynDatabase;
struct s_Registration;

// Whether the user may change the record's data, judged on its registration
// as the database holds it now (not as a list cached it). A refusal is shown:
// "This record no longer exists !", "Record is marked deleted", or the right
// that is missing and whose record it is ("The record is locked. It is owned
// by ...", "You may not change this record. It is owned by ...").
bool MayChangeRecordNow(CDynDatabase& db, std::int64_t rID);

// The same question for a command that says what a refusal leaves undone:
// the refusal in RecordRefusalNow's words followed by `undone` ("The record
// is locked. No record is added to it."); a record gone is said alone, as
// every window says it (zq::frames::SayRecordGone), so that its window says
// nothing more.
bool MayChangeRecordNow(CDynDatabase& db, std::int64_t rID, const QString& undone);

// Whether a new record of the user's may be filed under the record (linked
// to it), as AskFilingUnderNow answers (facade/RecordChangeNow.h): the
// record must still exist and not be marked deleted, whoever may change it.
// A refusal is shown: "This record no longer exists !", "Record is marked
// deleted" or why the record could not be read.
bool MayFileNewRecordUnder(CDynDatabase& db, std::int64_t rID);

// Whether the user may change the record's owner (its owner user, a member of
// its owner group, or the administrator; a lock does not stop it), judged on
// the registration as the database holds it now. A refusal is shown: "This
// record no longer exists !", "Record is marked deleted" or the right that is
// missing and whose record it is ("You may not change the owner or the lock
// of this record. It is owned by ...").
bool MayChangeOwnerNow(CDynDatabase& db, std::int64_t rID);

// The same rule for the removals and writes the host runs for a module
// inside its transaction: a refusal is thrown as a database error ("Record
// no longer exists: <RID>", "Record is marked deleted: <RID>", or "Record
// <RID>: " and the right that is missing and whose record it is), which the
// host's run reports and rolls back.
void RequireRecordChangeNow(CDynDatabase& db, const s_Registration& record);

// Why the user may not change the record's data now, as a sentence for a
// message ("The record is locked.", "You may not change this record.", "The
// record is marked deleted.", "The record belongs to another database.",
// "This record no longer exists !"); empty when the change is allowed.
QString RecordRefusalNow(CDynDatabase& db, std::int64_t rID);
