// Why a change or deletion of a record is refused, said with the names of
// its owners: the sentence that follows the refusal ("The record is locked.",
// "You may not change this record.") so that the user knows whom to ask.
#pragma once

#include "facade/RecordRights.h"

#include <QString>

class CDynDatabase;

namespace zq::facade {

// For a locked record: its owner user and group (or the database
// administrator) can unlock it; for another's record: whose it is, or that
// only the database administrator changes it (a table without owners). Empty
// for the other refusals, whose first sentence says all.
QString RefusalReason(CDynDatabase& db, const s_Registration& reg, RecordRight right);

// The refusal said whole: the rule's sentence (RefusalText), what it leaves
// undone when given (" The changes are not saved."), then whose record it is
// (RefusalReason).
QString RefusalWithReason(CDynDatabase& db, const s_Registration& reg, RecordRight right,
                          const QString& outcome = {});
// The same for what the user tried ("You may not delete this record. It is
// owned by ...").
QString RefusalWithReason(CDynDatabase& db, const s_Registration& reg, RecordRight right, RefusedWrite write,
                          const QString& outcome = {});

} // namespace zq::facade
