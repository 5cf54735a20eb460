#include "d3d8/RasterThreads.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <system_error>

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
    try {
        workers_.reserve(static_cast<size_t>(count - 1));
        for (int i = 1; i < count; ++i)
            workers_.emplace_back([this, i, count] { Work(i, count); });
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

void RasterThreads::Dispatch(void (*call)(void*, Band), void* job)
{
    const int count = Count();
    if (count == 1) {
        call(job, Band{});
        return;
    }
    call_ = call;
    job_ = job;
    remaining_.store(count - 1, std::memory_order_relaxed);
    // Publishes the job with it.
    generation_.fetch_add(1, std::memory_order_acq_rel);
    generation_.notify_all();
    call(job, Band{0, count});
    if (!SpinFor(spin_, [this] { return remaining_.load(std::memory_order_acquire) == 0; })) {
        for (int left; (left = remaining_.load(std::memory_order_acquire)) != 0;)
            remaining_.wait(left, std::memory_order_acquire);
    }
}

void RasterThreads::Work(int index, int count)
{
    uint32_t seen = 0;
    for (;;) {
        if (!SpinFor(spin_, [&] { return generation_.load(std::memory_order_acquire) != seen; }))
            generation_.wait(seen, std::memory_order_acquire);
        seen = generation_.load(std::memory_order_acquire);
        if (stopping_.load(std::memory_order_acquire)) return;
        call_(job_, Band{index, count});
        if (remaining_.fetch_sub(1, std::memory_order_acq_rel) == 1) remaining_.notify_one();
    }
}

} // namespace platform::d3d
