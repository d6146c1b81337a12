// "This record no longer exists !" for a record, said once to the user in a
// window: a command that found the record gone says it, and the record's
// window, told of the deletion once that command has returned (or again by
// a later notice of the same deletion, in any of its forms), only closes or
// keeps what was typed. Every window says it so, in one box (OK only).
#pragma once

#include "core/db/CDBException.h"

#include <cstdint>

class QWidget;

namespace zq::frames {

// Marks the window as opened now: what is said after this counts as said in it.
void MarkWindowOpened(QWidget* window);

// Shows the message for the record and remembers when it was said. A
// record not known by its number (0: its registration went with it) is
// only said.
void SayRecordGone(std::int64_t rID);

// Shows the message unless it was said for the record since the window
// opened (a window without the mark is marked now).
void SayRecordGoneOnceIn(QWidget* window, std::int64_t rID);

// A record found gone inside a unit of work: thrown, it rolls the work back
// as any database error does, and reported it is said as above. Its text,
// for a log line or a line of a batch's progress, is "Record no longer
// exists", as the batches say it.
class RecordGoneError : public CDBException
{
public:
    explicit RecordGoneError(std::int64_t rID);

    int ReportError(unsigned style = 0, unsigned messageId = 0) const override;

    std::int64_t rID;
};

} // namespace zq::frames
