// The kernel and multimedia clocks read one platform clock; tests drive it by hand.
#include <gtest/gtest.h>

#include "testing_clock.h"
#include "win32_kernel.h"

namespace {

class ManualClock : public ::testing::Test {
  protected:
    void SetUp() override { platform::testing::UseManualClock(true); }
    void TearDown() override { platform::testing::UseManualClock(false); }
};

LONGLONG Counter()
{
    LARGE_INTEGER c;
    EXPECT_TRUE(QueryPerformanceCounter(&c));
    return c.QuadPart;
}

TEST_F(ManualClock, AllClocksMoveTogether)
{
    LARGE_INTEGER f;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    EXPECT_EQ(f.QuadPart, 10000000);

    const DWORD tick = GetTickCount();
    const DWORD time = timeGetTime();
    const LONGLONG count = Counter();
    EXPECT_EQ(tick, time);
    EXPECT_EQ(static_cast<DWORD>(count / 10000), tick); // both derive from the same microsecond reading

    platform::testing::AdvanceClock(16);
    EXPECT_EQ(GetTickCount() - tick, 16u);
    EXPECT_EQ(timeGetTime() - time, 16u);
    EXPECT_EQ(Counter() - count, 160000);
    Sleep(1000); // a step of the manual clock, not a wait
    EXPECT_EQ(GetTickCount() - tick, 1016u);
    EXPECT_EQ(Counter() - count, 10160000);
    platform::testing::AdvanceClockMicroseconds(250);
    EXPECT_EQ(Counter() - count, 10162500);
}

TEST_F(ManualClock, TickCountWrapsAfter49Days)
{
    const DWORD start = GetTickCount();
    // Move to 3 ms before the 32-bit millisecond count wraps.
    platform::testing::AdvanceClock(0xFFFFFFFFu - start - 2);
    const LONGLONG before = Counter();
    EXPECT_EQ(GetTickCount(), 0xFFFFFFFDu);
    platform::testing::AdvanceClock(5);
    EXPECT_EQ(GetTickCount(), 2u);
    EXPECT_EQ(timeGetTime(), 2u);
    EXPECT_EQ(GetTickCount() - 0xFFFFFFFDu, 5u); // differences in unsigned arithmetic stay right
    EXPECT_EQ(Counter() - before, 50000);        // the counter does not wrap
}

TEST(Timers, PeriodsAndCapabilities)
{
    struct Case {
        UINT period;
        MMRESULT result;
    } cases[] = {
        {0, TIMERR_NOCANDO}, {1, TIMERR_NOERROR}, {1000000, TIMERR_NOERROR}, {1000001, TIMERR_NOCANDO}};
    for (const Case& k : cases) {
        EXPECT_EQ(timeBeginPeriod(k.period), k.result) << k.period;
        EXPECT_EQ(timeEndPeriod(k.period), k.result) << k.period;
    }
    TIMECAPS caps{};
    EXPECT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
    EXPECT_EQ(caps.wPeriodMin, 1u);
    EXPECT_EQ(caps.wPeriodMax, 1000000u);
    EXPECT_EQ(timeGetDevCaps(&caps, sizeof caps - 1), TIMERR_NOCANDO);
    EXPECT_EQ(timeGetDevCaps(nullptr, sizeof caps), TIMERR_NOCANDO);
}

TEST(RealClock, SleepWaits)
{
    const DWORD start = GetTickCount();
    Sleep(30);
    const DWORD waited = GetTickCount() - start;
    EXPECT_GE(waited, 29u);
    EXPECT_LT(waited, 2000u);
}

} // namespace
