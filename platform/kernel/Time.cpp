// kernel32 and winmm time calls. All read the one platform clock (kernel/Clock.h), so the tick count, the
// multimedia time and the performance counter agree, in real time and on the manual clock of tests.
#include <cerrno>
#include <ctime>
#include <sched.h>

#include "kernel/Clock.h"
#include "win32_kernel.h"

namespace {

// A fixed counter frequency, as on current Windows: 10 MHz, one count per 100 ns.
constexpr LONGLONG PERFORMANCE_FREQUENCY = 10000000;
constexpr UINT PERIOD_MIN = 1;
constexpr UINT PERIOD_MAX = 1000000;

DWORD Milliseconds()
{
    return static_cast<DWORD>(platform::clock::NowMicroseconds() / 1000u);
}

} // namespace

DWORD WINAPI GetTickCount()
{
    return Milliseconds();
}

DWORD WINAPI timeGetTime()
{
    return Milliseconds();
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count) return FALSE;
    count->QuadPart =
        static_cast<LONGLONG>(platform::clock::NowMicroseconds()) * (PERFORMANCE_FREQUENCY / 1000000);
    return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency) return FALSE;
    frequency->QuadPart = PERFORMANCE_FREQUENCY;
    return TRUE;
}

void WINAPI Sleep(DWORD milliseconds)
{
    // On the manual clock a wait is a step of the clock, so code that sleeps runs deterministically and fast.
    if (platform::clock::IsManual()) {
        platform::clock::Advance(uint64_t{milliseconds} * 1000u);
        return;
    }
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    timespec wait{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

// The timer resolution is already finer than a millisecond here; these only check their argument as winmm
// does.
MMRESULT WINAPI timeBeginPeriod(UINT period)
{
    return period >= PERIOD_MIN && period <= PERIOD_MAX ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

MMRESULT WINAPI timeEndPeriod(UINT period)
{
    return period >= PERIOD_MIN && period <= PERIOD_MAX ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

MMRESULT WINAPI timeGetDevCaps(LPTIMECAPS caps, UINT sizeOfCaps)
{
    if (!caps || sizeOfCaps != sizeof(TIMECAPS)) return TIMERR_NOCANDO;
    caps->wPeriodMin = PERIOD_MIN;
    caps->wPeriodMax = PERIOD_MAX;
    return TIMERR_NOERROR;
}
