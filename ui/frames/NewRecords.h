// New records that nobody has touched yet. New stores a record at once and
// opens its record window on it (the window works on a stored record); when
// that window closes and the stored record is still as New left it (its row,
// its registration and its links unchanged: never saved, locked, given a
// language or linked since), the record is removed with its registration and
// links, as if New had never made it.
#pragma once

#include <cstdint>
#include <functional>

namespace zq::frames {

// Marks a record that New has just made, before its window opens (the views
// that offer New call it): how it is stored now is noted.
void MarkNewRecord(std::int64_t rID);
// Whether the record is marked (its window has not closed yet).
bool IsMarkedNewRecord(std::int64_t rID);
// The record's window has closed: a marked record stored as it was when
// marked is handed to the discarder. The mark goes in any case.
void RecordWindowClosed(std::int64_t rID);

// What removes such a record (the host's quiet complete deletion); without
// one nothing is removed.
using NewRecordDiscarder = std::function<void(std::int64_t rID)>;
void SetNewRecordDiscarder(NewRecordDiscarder discarder);

} // namespace zq::frames
