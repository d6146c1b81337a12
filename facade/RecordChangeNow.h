// Whether the user may change a record's data, judged on its registration as
// the database holds it now (not as a list or a window cached it): what every
// writer asks before it adds to a record or its links.
#pragma once

#include <QString>

#include <cstdint>

class CDynDatabase;
struct s_Registration;

enum class RecordChangeNow {
    Allowed,
    Missing,  // no registration (removed by someone else, or never there)
    Deleted,  // marked deleted
    Denied,   // locked, owned elsewhere, or not the user's
};

RecordChangeNow CheckRecordChangeNow(CDynDatabase& db, std::int64_t rID);

// The same answer with, for a denied change, the refusal the user is shown:
// which right is missing and whose record it is (zq::facade::RefusalWithReason,
// as a refused save says it).
struct RecordChangeAnswer {
    RecordChangeNow right = RecordChangeNow::Missing;
    QString denial;  // empty unless `right` is Denied
};
RecordChangeAnswer AskRecordChangeNow(CDynDatabase& db, std::int64_t rID);

// The record's registration as the database holds it now; false when there
// is none (rID 0 or less included) or the record was deleted (RecordGone).
bool RegistrationNow(CDynDatabase& db, std::int64_t rID, s_Registration& reg);

// Whether the registration is what a deletion leaves: the program's deletion
// keeps it, marked deleted, and takes the record's rows, so the record no
// longer exists for anyone. A record marked deleted that keeps its row (a
// retired user) is still there, marked deleted.
bool RecordGone(CDynDatabase& db, const s_Registration& reg);
