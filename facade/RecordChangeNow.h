// Whether the user may change a record's data, judged on its registration as
// the database holds it now (not as a list or a window cached it): what every
// writer asks before it adds to a record or its links.
#pragma once

#include <QString>

#include <cstdint>

class CDBException;
class CDynDatabase;
struct s_Registration;

enum class RecordChangeNow {
    Allowed,
    Missing,  // no registration (removed by someone else, or never there)
    Deleted,  // marked deleted
    Denied,   // locked, owned elsewhere, or not the user's
    Unread,   // the database could not be read (ReadRecordNow): no answer
};

RecordChangeNow CheckRecordChangeNow(CDynDatabase& db, std::int64_t rID);

// The same answer with, for a denied change, the refusal the user is shown:
// which right is missing and whose record it is (zq::facade::RefusalWithReason,
// as a refused save says it).
struct RecordChangeAnswer {
    RecordChangeNow right = RecordChangeNow::Missing;
    // The refusal for Denied, the read's failure in the user's words for
    // Unread; empty otherwise.
    QString denial;
};
RecordChangeAnswer AskRecordChangeNow(CDynDatabase& db, std::int64_t rID);

// Whether a new record of the user's may be filed under the record (linked
// to it) now: the link is the new record's, which is the user's own, so it
// asks no right on the record, as the database's link rule has it (the data
// right on either record). The record must still exist and not be marked
// deleted: Allowed, Missing, Deleted or Unread, never Denied. New > Note,
// New > Mail and the mail import file under a record by this one answer.
RecordChangeAnswer AskFilingUnderNow(CDynDatabase& db, std::int64_t rID);

// What the database holds of a record now.
enum class RecordNow {
    There,   // its registration (marked deleted or not), the record not gone
    Gone,    // no registration (rID 0 or less included), or the record was deleted (RecordGone)
    Unread,  // the database could not be read: the record may well be there
};
struct RecordRead {
    RecordNow state = RecordNow::Gone;
    // Why it could not be read, in the user's words (a colleague's
    // transaction holds the table: the record is in use by another
    // connection's unfinished work; the connection was lost); logged.
    QString failure;
};
// The record's registration as the database holds it now, read into `reg`.
// A failed read is no answer: whoever shows the record keeps what it shows.
RecordRead ReadRecordNow(CDynDatabase& db, std::int64_t rID, s_Registration& reg);
// The answer for a read of the record that failed (logged).
RecordRead UnreadRecord(std::int64_t rID, const CDBException& e);
// The same as one answer: there (true), or gone or not read (false).
bool RegistrationNow(CDynDatabase& db, std::int64_t rID, s_Registration& reg);
// The record's registration as rID2RElem reads it (from the cache when
// `useCache` and it holds the record, else from the database now), with a
// read that failed told apart: There for its REGISTRATION row (marked
// deleted or not, whatever became of its data), Gone for none, Unread with
// the failure's words (logged). rID2RElem's 1, 0 and -1.
RecordRead ReadRegistrationOf(CDynDatabase& db, std::int64_t rID, s_Registration& reg, bool useCache);

// Whether the registration is what a deletion leaves: the program's deletion
// keeps it, marked deleted, and takes the record's rows, so the record no
// longer exists for anyone. A record marked deleted that keeps its row (a
// retired user) is still there, marked deleted. A failed read of the row is
// thrown (CDBException).
bool RecordGone(CDynDatabase& db, const s_Registration& reg);
