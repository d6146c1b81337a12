// A clock for the cases that must see how often the database engine reads
// the time: while a SteppingClock lives, each reading of the time of day in
// this process (gettimeofday, which the embedded engine reads for 'NOW')
// comes in a later millisecond than the reading before, so two readings
// never give the same time. SteppingClock.cpp takes the place of the C
// library's gettimeofday for the whole program (its link exports it);
// outside a SteppingClock it answers as the C library does.
#pragma once

namespace zq::test {

class SteppingClock
{
public:
    SteppingClock();
    ~SteppingClock();
    SteppingClock(const SteppingClock&) = delete;
    SteppingClock& operator=(const SteppingClock&) = delete;
};

} // namespace zq::test
