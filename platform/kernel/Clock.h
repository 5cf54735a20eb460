#pragma once
// The one platform clock behind GetTickCount, timeGetTime and QueryPerformanceCounter.
// It runs from the real monotonic clock, or, for tests, from a manual counter that only moves when told to.
#include <cstdint>

namespace platform::clock {

// Microseconds on the platform clock (monotonic; its origin is arbitrary).
uint64_t NowMicroseconds();

bool IsManual();
// Switching to manual keeps the current reading, so time never runs backwards at the switch.
void SetManual(bool manual);
// Manual mode only: moves the clock forward (ignored in real mode).
void Advance(uint64_t microseconds);

} // namespace platform::clock
