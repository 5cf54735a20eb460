#include "d3d8/RasterThreads.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <numeric>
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

// The processors there are, asked once: the system reads a file for it, and the count is asked for every draw.
unsigned Processors()
{
    static const unsigned processors = std::thread::hardware_concurrency();
    return processors;
}

int64_t Nanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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
    const unsigned processors = Processors();
    return static_cast<int>(std::clamp<unsigned>(processors, 1, kMaxRasterThreads));
}

RasterThreads::RasterThreads(int count)
{
    count = std::clamp(count, 1, kMaxRasterThreads);
    spin_ = static_cast<unsigned>(count) <= Processors();
#if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed)) processors_.push_back(cpu);
#endif
    progress_ = std::make_unique<Progress[]>(static_cast<size_t>(count));
    helping_.assign(static_cast<size_t>(count), 0);
    try {
        workers_.reserve(static_cast<size_t>(count - 1));
        for (int i = 1; i < count; ++i)
            workers_.emplace_back([this, i] { Work(i); });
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
    RunPending();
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
    if (!workers_.empty() && static_cast<int32_t>(DoneByAll() + kSlots - next) <= 0) {
        const int64_t start = Nanoseconds();
        WaitForDone(next - kSlots + 1);
        callerWaiting_ += Nanoseconds() - start;
    }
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
    if (firstJob_ < 0) firstJob_ = Nanoseconds();
    // The caller's band of the job before: the others have this one to go on with meanwhile.
    RunPending();
    pending_ = Entry{call, job};
}

void RasterThreads::RunPending()
{
    if (!pending_.call) return;
    const Entry entry = pending_;
    pending_ = Entry{};
    const int64_t start = Nanoseconds();
    entry.call(entry.job, BandOf(0));
    callerBusy_ += Nanoseconds() - start;
}

void RasterThreads::Finish()
{
    if (workers_.empty()) return;
    RunPending();
    const int64_t start = Nanoseconds();
    WaitForDone(posted_.load(std::memory_order_acquire));
    callerWaiting_ += Nanoseconds() - start;
}

std::vector<uint8_t> DealStrips(int strips, const std::vector<double>& shares)
{
    double total = 0.0;
    for (double share : shares) total += share;
    std::vector<double> owed(shares.size(), 0.0);
    std::vector<uint8_t> owners(static_cast<size_t>(std::max(strips, 0)));
    for (uint8_t& owner : owners) {
        size_t most = 0;
        for (size_t i = 0; i < shares.size(); ++i) {
            owed[i] += shares[i];
            if (owed[i] > owed[most]) most = i; // the first of equals
        }
        owed[most] -= total;
        owner = static_cast<uint8_t>(most);
    }
    return owners;
}

void RasterThreads::SetStrips(int strips)
{
    Finish();
    shares_.assign(static_cast<size_t>(Count()), 1.0);
    owners_ = DealStrips(strips, shares_);
}

void RasterThreads::HelpAtTheEnd()
{
    // (Not with more threads than processors: the waits below poll.)
    if (!spin_) return;
    const uint32_t posted = posted_.load(std::memory_order_relaxed);
    const int bands = Count();
    std::vector<int> lagging;
    for (int i = 1; i < bands; ++i) {
        Progress& progress = progress_[static_cast<size_t>(i)];
        if (static_cast<int32_t>(posted - progress.done.load(std::memory_order_acquire)) < 2) continue;
        lagging.push_back(i);
        progress.tail.clear();
        for (size_t s = 0; s < owners_.size(); ++s)
            if (owners_[s] == i) progress.tail.push_back(static_cast<int>(s));
        progress.tailTaken.store(0, std::memory_order_relaxed);
        progress.helpAsked.store(true, std::memory_order_release);
    }
    // Each takes the help up as it begins its next job, or has finished every job before it could.
    for (const int i : lagging) {
        Progress& progress = progress_[static_cast<size_t>(i)];
        const int64_t start = Nanoseconds();
        auto answered = [&] {
            return progress.helpedFrom.load(std::memory_order_acquire) != 0 ||
                   progress.done.load(std::memory_order_acquire) == posted;
        };
        // (Its job in hand may take a while: after the usual polling, the processor is offered to others too.)
        if (!SpinFor(true, answered))
            while (!answered())
                std::this_thread::yield();
        const int64_t helping = Nanoseconds();
        callerWaiting_ += helping - start;
        const uint64_t from = progress.helpedFrom.load(std::memory_order_acquire);
        if (from == 0) continue;
        DrawTail(i, HelperIndex(), static_cast<uint32_t>(from), posted);
        // The helper's time counts as the helped thread's own: it is its strips' drawing.
        helping_[static_cast<size_t>(i)] += Nanoseconds() - helping;
    }
}

void RasterThreads::DrawTail(int owner, int index, uint32_t from, uint32_t until)
{
    Progress& progress = progress_[static_cast<size_t>(owner)];
    constexpr uint8_t kNone = 0xFF; // no band's
    std::vector<uint8_t> owners(owners_.size(), kNone);
    const Band band{index, Count() + 1, owners.data(), static_cast<int>(owners.size())};
    const int strips = static_cast<int>(progress.tail.size());
    for (int taken; (taken = progress.tailTaken.fetch_add(1, std::memory_order_relaxed)) < strips;) {
        const size_t strip = static_cast<size_t>(progress.tail[static_cast<size_t>(taken)]);
        owners[strip] = static_cast<uint8_t>(index);
        for (uint32_t k = from; k != until; ++k) {
            const Entry entry = entries_[k % kSlots];
            entry.call(entry.job, band);
        }
        owners[strip] = kNone;
    }
}

void RasterThreads::Balance()
{
    if (workers_.empty()) return;
    RunPending();
    HelpAtTheEnd();
    Finish();
    const int64_t end = Nanoseconds();
    // Every worker has done every job: the help is over.
    for (size_t i = 1; i <= workers_.size(); ++i) {
        progress_[i].helpAsked.store(false, std::memory_order_relaxed);
        progress_[i].helpedFrom.store(0, std::memory_order_relaxed);
    }
    const int bands = Count();
    std::vector<int> dealt(static_cast<size_t>(bands), 0);
    for (uint8_t owner : owners_) ++dealt[owner];
    std::vector<double> busy(static_cast<size_t>(bands));
    busy[0] = static_cast<double>(callerBusy_);
    double helpingAll = 0.0;
    for (int i = 1; i < bands; ++i) {
        const size_t at = static_cast<size_t>(i);
        busy[at] = static_cast<double>(progress_[at].busy.exchange(0) + helping_[at]);
        helpingAll += static_cast<double>(helping_[at]);
        helping_[at] = 0;
    }
    const int64_t firstJob = firstJob_;
    const double callerWaiting = static_cast<double>(callerWaiting_);
    firstJob_ = -1;
    callerBusy_ = callerWaiting_ = 0;
    if (firstJob < 0) return; // nothing drawn since the last balance
    // What the caller did besides its band, helping and waiting for the others.
    const double besides = std::max(0.0, double(end - firstJob) - busy[0] - helpingAll - callerWaiting);
    // Each band's time per strip (a band without strips cannot be measured: there are more bands than strips).
    double speed = 0.0; // strips per nanosecond, all bands together
    std::vector<double> perStrip(static_cast<size_t>(bands));
    for (size_t i = 0; i < perStrip.size(); ++i) {
        if (dealt[i] == 0 || busy[i] <= 0.0) return;
        perStrip[i] = busy[i] / dealt[i];
        speed += 1.0 / perStrip[i];
    }
    // All end at time T: the caller's band takes T - besides, each other band T, and together they take every
    // strip. When what the caller did besides takes longer than that, the others take every strip.
    const double strips = static_cast<double>(owners_.size());
    double T = (strips + besides / perStrip[0]) / speed;
    if (T < besides) T = strips / (speed - 1.0 / perStrip[0]);
    std::vector<double> wanted(static_cast<size_t>(bands));
    for (size_t i = 0; i < wanted.size(); ++i)
        wanted[i] = std::max(0.0, (i == 0 ? T - besides : T) / perStrip[i]);
    // Half a strip less for the caller, shared among the others: a caller that ends first helps them (see
    // HelpAtTheEnd), while one that ends last leaves them idle.
    if (spin_) {
        const double moved = std::min(0.5, wanted[0]);
        wanted[0] -= moved;
        for (size_t i = 1; i < wanted.size(); ++i)
            wanted[i] += moved / static_cast<double>(wanted.size() - 1);
    }
    // Halfway there each frame: one frame's times are not all alike (and the first may hold all the loading
    // before it). Every band keeps at least a strip's share.
    const double total = std::accumulate(shares_.begin(), shares_.end(), 0.0);
    for (size_t i = 0; i < wanted.size(); ++i)
        shares_[i] = std::max(1.0, 0.5 * (shares_[i] / total * strips + wanted[i]));
    owners_ = DealStrips(static_cast<int>(owners_.size()), shares_);
}

void RasterThreads::Work(int index)
{
    Progress& progress = progress_[static_cast<size_t>(index)];
    std::atomic<uint32_t>& done = progress.done;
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
            const int64_t start = Nanoseconds();
            if (progress.helpAsked.load(std::memory_order_acquire)) {
                // The caller helps at the end of the frame: the jobs left (it hands out no more meanwhile),
                // strip by strip, between the two.
                const uint32_t last = posted_.load(std::memory_order_acquire);
                progress.helpedFrom.store(kTookUp | next, std::memory_order_release);
                DrawTail(index, index, next, last);
                progress.busy.fetch_add(Nanoseconds() - start, std::memory_order_relaxed);
                next = last;
                done.store(next, std::memory_order_release);
                done.notify_all();
                break;
            }
            entry.call(entry.job, BandOf(index));
            progress.busy.fetch_add(Nanoseconds() - start, std::memory_order_relaxed);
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
