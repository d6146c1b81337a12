#pragma once

#include <cstdint>

class CDynDatabase;

// Whether the user may change the record's data, judged on its registration
// as the database holds it now (not as a list cached it). A refusal is shown:
// "This record no longer exists !", "Record is marked deleted" or "Access denied".
bool MayChangeRecordNow(CDynDatabase& db, std::int64_t rID);
