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
    progress_ = std::make_unique<Progress[]>(static_cast<size_t>(count));
    try {
        workers_.reserve(static_cast<size_t>(count - 1));
        for (int i = 1; i < count; ++i)
            workers_.emplace_back([this, i, count] { Work(Band{i, count}); });
    } catch (const std::system_error&) {
        // The system starts no more threads: those started stop before they are handed anything, and the
        // caller draws alone.
        StopWorkers();
    }
}

RasterThreads::~RasterThreads()
{
    StopWorkers();
}

void RasterThreads::StopWorkers()
{
    if (workers_.empty()) return;
    // A job that calls nothing stops the workers once they have done the jobs before it.
    const int slot = NextSlot();
    entries_[slot] = Entry{};
    posted_.fetch_add(1, std::memory_order_acq_rel);
    posted_.notify_all();
    for (std::thread& t : workers_)
        t.join();
    workers_.clear();
}

uint32_t RasterThreads::DoneByAll() const
{
    uint32_t least = posted_.load(std::memory_order_acquire);
    for (size_t i = 1; i <= workers_.size(); ++i) {
        const uint32_t done = progress_[i].done.load(std::memory_order_acquire);
        // Counts wrap: the one furthest behind the jobs handed out.
        if (static_cast<int32_t>(done - least) < 0) least = done;
    }
    return least;
}

void RasterThreads::WaitForDone(uint32_t jobs)
{
    for (size_t i = 1; i <= workers_.size(); ++i) {
        std::atomic<uint32_t>& done = progress_[i].done;
        auto reached = [&] { return static_cast<int32_t>(done.load(std::memory_order_acquire) - jobs) >= 0; };
        if (SpinFor(spin_, reached)) continue;
        for (uint32_t now; !reached();) {
            now = done.load(std::memory_order_acquire);
            if (static_cast<int32_t>(now - jobs) >= 0) break;
            done.wait(now, std::memory_order_acquire);
        }
    }
}

int RasterThreads::NextSlot()
{
    const uint32_t next = posted_.load(std::memory_order_relaxed);
    // The slot's last job must be done everywhere.
    if (!workers_.empty() && static_cast<int32_t>(DoneByAll() + kSlots - next) <= 0) WaitForDone(next - kSlots + 1);
    return static_cast<int>(next % kSlots);
}

void RasterThreads::Hand(void (*call)(void*, Band), void* job)
{
    const int bands = Count();
    if (bands == 1) {
        call(job, Band{});
        return;
    }
    const uint32_t next = posted_.load(std::memory_order_relaxed);
    entries_[next % kSlots] = Entry{call, job};
#if defined(__linux__)
    callerProcessor_.store(sched_getcpu(), std::memory_order_relaxed);
#endif
    // The entry and the job's data are visible to a worker that sees the new count.
    posted_.store(next + 1, std::memory_order_release);
    posted_.notify_all();
    call(job, Band{0, bands});
}

void RasterThreads::Finish()
{
    if (!workers_.empty()) WaitForDone(posted_.load(std::memory_order_acquire));
}

void RasterThreads::Work(Band band)
{
    std::atomic<uint32_t>& done = progress_[static_cast<size_t>(band.index)].done;
    uint32_t next = 0;
    for (;;) {
        auto posted = [&] { return posted_.load(std::memory_order_acquire) != next; };
        if (!SpinFor(spin_, posted))
            while (!posted())
                posted_.wait(next, std::memory_order_acquire);
        KeepOffCallersProcessor();
        for (const uint32_t until = posted_.load(std::memory_order_acquire); next != until;) {
            const Entry entry = entries_[next % kSlots];
            if (!entry.call) return;
            entry.call(entry.job, band);
            done.store(++next, std::memory_order_release);
            done.notify_all();
        }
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
