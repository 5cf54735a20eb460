#include "d3d8/RasterThreads.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <system_error>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

namespace platform::d3d {
namespace {

// The draw calls of a frame follow one another within microseconds: a thread that has finished its band keeps
// looking for the next job this long before it sleeps, and so does the caller waiting for the bands.
constexpr auto kSpinTime = std::chrono::microseconds(50);

void Relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Polls `ready` for up to kSpinTime (not at all without `spin`: with more threads than processors, the thread
// awaited may need this one's processor); its last answer.
template <typename Ready> bool SpinFor(bool spin, Ready ready)
{
    if (!spin) return ready();
    const auto until = std::chrono::steady_clock::now() + kSpinTime;
    for (unsigned i = 1;; ++i) {
        if (ready()) return true;
        Relax();
        if (i % 64 == 0 && std::chrono::steady_clock::now() > until) return ready();
    }
}

} // namespace

int DefaultRasterThreads()
{
    if (const char* text = std::getenv("QV_RASTER_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && n >= 1)
            return static_cast<int>(std::min<long>(n, kMaxRasterThreads));
    }
    const unsigned processors = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp<unsigned>(processors, 1, kMaxRasterThreads));
}

RasterThreads::RasterThreads(int count)
{
    count = std::clamp(count, 1, kMaxRasterThreads);
    spin_ = static_cast<unsigned>(count) <= std::thread::hardware_concurrency();
#if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed)) processors_.push_back(cpu);
#endif
    try {
        workers_.reserve(static_cast<size_t>(count - 1));
        for (int i = 1; i < count; ++i)
            workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // The system starts no more threads: draw on the calling thread alone.
        Stop();
    }
}

RasterThreads::~RasterThreads()
{
    Stop();
}

void RasterThreads::Stop()
{
    stopping_.store(true, std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_acq_rel);
    generation_.notify_all();
    for (std::thread& t : workers_)
        t.join();
    workers_.clear();
}

void RasterThreads::Dispatch(int bands, void (*call)(void*, Band), void* job)
{
    bands = std::clamp(bands, 1, kMaxRasterThreads);
    if (workers_.empty()) {
        for (int i = 0; i < bands; ++i)
            call(job, Band{i, bands});
        return;
    }
    call_ = call;
    job_ = job;
    done_.store(0, std::memory_order_relaxed);
    // Hands the job out: a band is taken by whoever counts it off first (the job's fields are visible to it).
#if defined(__linux__)
    callerProcessor_.store(sched_getcpu(), std::memory_order_relaxed);
#endif
    claims_.store(static_cast<uint32_t>(bands) << 16, std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_acq_rel);
    generation_.notify_all();
    TakeBands();
    if (!SpinFor(spin_, [&] { return done_.load(std::memory_order_acquire) == bands; })) {
        for (int done; (done = done_.load(std::memory_order_acquire)) != bands;)
            done_.wait(done, std::memory_order_acquire);
    }
}

void RasterThreads::TakeBands()
{
    for (;;) {
        // The band count in the high half, the next band in the low half: one count-off hands out one band of
        // the current job, never one of a job handed out before or after.
        const uint32_t claim = claims_.fetch_add(1, std::memory_order_acq_rel);
        const int index = static_cast<int>(claim & 0xFFFF), count = static_cast<int>(claim >> 16);
        if (index >= count) return;
        call_(job_, Band{index, count});
        if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == count) done_.notify_one();
    }
}

void RasterThreads::Work()
{
    uint32_t seen = 0;
    for (;;) {
        if (!SpinFor(spin_, [&] { return generation_.load(std::memory_order_acquire) != seen; }))
            generation_.wait(seen, std::memory_order_acquire);
        seen = generation_.load(std::memory_order_acquire);
        if (stopping_.load(std::memory_order_acquire)) return;
        KeepOffCallersProcessor();
        TakeBands();
    }
}

// The scheduler may wake a worker on the processor of the thread that woke it. There it waits until the caller
// stops: the caller then draws every band itself, and the split gains nothing. A worker that finds itself there
// leaves that processor to the caller from then on (while there are processors enough: with more threads than
// processors, or a single processor allowed, the scheduler is left to decide).
void RasterThreads::KeepOffCallersProcessor()
{
#if defined(__linux__)
    const int caller = callerProcessor_.load(std::memory_order_relaxed);
    if (!spin_ || caller < 0 || processors_.size() < 2 || sched_getcpu() != caller) return;
    cpu_set_t others;
    CPU_ZERO(&others);
    for (const int cpu : processors_)
        if (cpu != caller) CPU_SET(cpu, &others);
    pthread_setaffinity_np(pthread_self(), sizeof others, &others);
#endif
}

} // namespace platform::d3d
