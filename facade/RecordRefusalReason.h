// Why a change of a record is refused, said with the names of its owners:
// the sentence that follows the refusal ("The record is locked.", "You may
// not change this record.") so that the user knows whom to ask.
#pragma once

#include "facade/RecordRights.h"

#include <QString>

class CDynDatabase;

namespace zq::facade {

// For a locked record: its owner user and group (or the database
// administrator) can unlock it; for another's record: whose it is. Empty for
// the other refusals, whose first sentence says all.
QString RefusalReason(CDynDatabase& db, const s_Registration& reg, RecordRight right);

} // namespace zq::facade
