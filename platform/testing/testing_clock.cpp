/*
 * Thin wrappers over the platform clock, which counts microseconds. AdvanceClock widens to 64 bits
 * before multiplying, so a large millisecond count cannot overflow.
 */
#include "testing_clock.h"

#include "kernel/Clock.h"

namespace platform::testing {

void UseManualClock(bool manual) { clock::SetManual(manual); }
void AdvanceClock(uint32_t milliseconds) { clock::Advance(uint64_t{milliseconds} * 1000u); }
void AdvanceClockMicroseconds(uint64_t microseconds) { clock::Advance(microseconds); }
uint64_t ClockMicroseconds() { return clock::NowMicroseconds(); }

} // namespace platform::testing
