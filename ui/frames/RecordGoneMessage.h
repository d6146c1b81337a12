// "This record no longer exists !" for a record, said once to the user in a
// window: a command that found the record gone says it, and the record's
// window, told of the deletion once that command has returned (or again by
// a later notice of the same deletion, in any of its forms), only closes or
// keeps what was typed.
#pragma once

#include <cstdint>

class QWidget;

namespace zq::frames {

// Marks the window as opened now: what is said after this counts as said in it.
void MarkWindowOpened(QWidget* window);

// Shows the message for the record and remembers when it was said.
void SayRecordGone(std::int64_t rID, unsigned style);

// Shows the message unless it was said for the record since the window
// opened (a window without the mark is marked now).
void SayRecordGoneOnceIn(QWidget* window, std::int64_t rID, unsigned style);

} // namespace zq::frames
