// The program's gettimeofday: the C library's, held back while a
// SteppingClock lives until its millisecond is later than the last one given.
#include "tests/schema/SteppingClock.h"

#include <dlfcn.h>
#include <sys/time.h>

#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> g_stepping {false};
std::mutex g_lastMutex;
long long g_lastMs = 0; // the millisecond of the last time given while stepping

int RealGetTimeOfDay(struct timeval* tv, void* tz)
{
    using Function = int (*)(struct timeval*, void*);
    static const auto real = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, "gettimeofday"));
    return real(tv, tz);
}

} // namespace

extern "C" int gettimeofday(struct timeval* __restrict tv, void* __restrict tz) noexcept
{
    if (!g_stepping)
        return RealGetTimeOfDay(tv, tz);
    const std::lock_guard lock(g_lastMutex);
    int result = 0;
    long long ms = 0;
    // At most a millisecond of waiting: the clock itself moves on.
    do {
        result = RealGetTimeOfDay(tv, tz);
        ms = static_cast<long long>(tv->tv_sec) * 1000 + tv->tv_usec / 1000;
    } while (result == 0 && ms <= g_lastMs);
    g_lastMs = ms;
    return result;
}

namespace zq::test {

SteppingClock::SteppingClock()
{
    g_stepping = true;
}

SteppingClock::~SteppingClock()
{
    g_stepping = false;
}

} // namespace zq::test
