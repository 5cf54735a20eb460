/*
 * Gives the platform time in microseconds, read from CLOCK_MONOTONIC or, after SetManual(true),
 * from a stored counter that Advance moves. Two atomics hold the mode and the counter, shared by
 * every thread.
 */
#include "kernel/Clock.h"

#include <atomic>
#include <ctime>

namespace platform::clock {
namespace {

std::atomic<bool> gManual{false};
std::atomic<uint64_t> gManualNow{0};

uint64_t RealMicroseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // For example, 2 s plus 500000 ns reads as 2000500 microseconds; any part below a whole
    // microsecond is dropped.
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

} // namespace

uint64_t NowMicroseconds() { return gManual.load() ? gManualNow.load() : RealMicroseconds(); }

bool IsManual() { return gManual.load(); }

void SetManual(bool manual)
{
    if (manual == gManual.load()) return;
    if (manual) gManualNow.store(RealMicroseconds());
    gManual.store(manual);
}

void Advance(uint64_t microseconds)
{
    if (gManual.load()) gManualNow.fetch_add(microseconds);
}

} // namespace platform::clock
