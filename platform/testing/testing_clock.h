#pragma once
#include <cstdint>

namespace platform::testing {

// Switch the platform clock to manual (tests step time themselves) or back to real time.
// In manual mode Sleep advances the clock instead of waiting.
void UseManualClock(bool manual);
void AdvanceClock(uint32_t milliseconds);
void AdvanceClockMicroseconds(uint64_t microseconds);
uint64_t ClockMicroseconds();

} // namespace platform::testing
