#pragma once
// The threads that share the drawing of a frame. Work on the target (a draw call's triangles, a clear, the
// copy of a presentation) is split by rows: the rows are dealt out in strips of kStripRows to the bands, in
// shares that follow each thread's time (see Balance), and each band belongs to one thread for as long as the
// threads live, the calling thread's being band 0.
// Jobs are handed out in a queue: the caller works its band of a job when it hands out the next, while each
// other thread works through the queue in order at its own pace. Every band goes through every job
// in the order they were given and no two bands share a row, so each pixel sees the calls in their order: the
// pixels are the same whatever the number of bands. A row's pixels stay in the caches of the one processor that
// draws them, and no call waits for the others' bands.
// At the end of a frame, a caller done with its band while another thread is still jobs behind helps it: from
// the job that thread begins next, both take its strips one by one and do every job left on each, the caller
// in a band of its own (the helper band). The shares of a frame are dealt from the last ones, and one frame's
// times are not all alike.
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace platform::d3d {

constexpr int kStripShift = 5;
constexpr int kStripRows = 1 << kStripShift;
constexpr int kMaxRasterThreads = 64;

// The rows of one band: the rows come in strips of kStripRows (strip k: rows k * kStripRows to k * kStripRows +
// kStripRows - 1), and `owners` gives each strip's band (strips past the last belong to none). With a count of
// one, the band has every row.
struct Band {
    int index = 0;
    int count = 1;
    const uint8_t* owners = nullptr;
    int strips = 0;

    bool Owns(int row) const
    {
        if (count == 1) return true;
        const int strip = row >> kStripShift;
        return strip < strips && owners[strip] == index;
    }
    // The first row at or after `row` (never negative) that the band owns; past every row when there is none.
    int FirstFrom(int row) const
    {
        if (count == 1) return row;
        int strip = row >> kStripShift;
        if (strip < strips && owners[strip] == index) return row;
        while (++strip < strips && owners[strip] != index) {
        }
        return strip < strips ? strip << kStripShift : std::numeric_limits<int>::max() - kStripRows;
    }
    // The row after the strip of `row`: where the band's rows may stop (never, with a count of one).
    int StripEnd(int row) const
    {
        return count == 1 ? std::numeric_limits<int>::max() : ((row >> kStripShift) + 1) << kStripShift;
    }
    // Whether the band owns a row from `first` to `last`.
    bool OwnsAnyOf(int first, int last) const { return first <= last && FirstFrom(first) <= last; }
};

// Deals `strips` strips out to bands in proportion to their shares (none negative, not all zero), each band's
// strips spread evenly over all of them: each strip goes to the band owed the most by then (the first of
// equals).
std::vector<uint8_t> DealStrips(int strips, const std::vector<double>& shares);

// How many threads draw: QV_RASTER_THREADS when it is set to a number from 1 (everything on the calling
// thread), else the processors there are; at most kMaxRasterThreads.
int DefaultRasterThreads();

class RasterThreads {
  public:
    // How many jobs may wait in the queue: the data of a job stay untouched until this many later jobs have
    // been handed out.
    static constexpr int kSlots = 64;

    // `count` threads in all, the caller's included; fewer when the system will not start more.
    explicit RasterThreads(int count);
    // Works off the queue first.
    ~RasterThreads();
    RasterThreads(const RasterThreads&) = delete;
    RasterThreads& operator=(const RasterThreads&) = delete;

    int Count() const { return static_cast<int>(workers_.size()) + 1; }

    // The slot of the next job: the caller keeps the job's data in its own slot of that number, which every
    // thread has finished with when this returns. Asking again before handing the job out gives the same slot.
    int NextSlot();
    // Hands out the job in the slot NextSlot gave: calls job(Band) for each band but 0 on its thread, after the
    // jobs handed out before, and for band 0 on this thread when it hands out the next job (so that the others
    // have a job to go on with while it draws) or finishes. The job's data, and whatever it reads, must stay as
    // they are until the slot comes round again or Finish returns.
    template <typename Job> void Post(Job& job) { Hand(&Call<Job>, &job); }
    // Returns when every thread has done every job handed out so far.
    void Finish();

    // Deals out the `strips` strips of the target (waiting for the jobs handed out first): in equal shares at
    // first, then in the shares Balance finds.
    void SetStrips(int strips);
    // At the end of a frame: finishes the jobs (helping the threads that are behind), then deals the strips out
    // again so that every thread would have ended this frame's drawing at once. The calling thread also did
    // everything else between the jobs (it worked out the vertices, and whatever its program does); the others
    // only drew.
    void Balance();
    // The index of the helper band: jobs are called with it, on the calling thread, for strips of other bands at
    // the end of a frame (see Balance). Its count is Count() + 1.
    int HelperIndex() const { return Count(); }

  private:
    template <typename Job> static void Call(void* job, Band band) { (*static_cast<Job*>(job))(band); }
    void Hand(void (*call)(void*, Band), void* job);
    Band BandOf(int index) const
    {
        return Band{index, Count(), owners_.data(), static_cast<int>(owners_.size())};
    }
    void Work(int index);
    // Does this thread's band of the job handed out last, if it has not yet.
    void RunPending();
    // With its own band done: helps each thread two jobs behind or more with the jobs it has not begun.
    void HelpAtTheEnd();
    // Takes the strips of band `owner` one by one, as long as there are any its helper and it have not taken,
    // and does the jobs `from` to `until` (not included) on each, in band `index`.
    void DrawTail(int owner, int index, uint32_t from, uint32_t until);
    // Lets the workers do the jobs handed out, then ends them.
    void StopWorkers();
    void KeepOffCallersProcessor();
    // The jobs every worker has done.
    uint32_t DoneByAll() const;
    void WaitForDone(uint32_t jobs);

    struct Entry {
        void (*call)(void*, Band) = nullptr; // null: the worker stops
        void* job = nullptr;
    };
    static constexpr uint64_t kTookUp = uint64_t{1} << 32;
    // A worker's count of jobs done, on a cache line of its own (the caller reads it, the worker writes it).
    struct alignas(64) Progress {
        std::atomic<uint32_t> done{0};
        std::atomic<int64_t> busy{0}; // nanoseconds spent on jobs since the last balance
        // At the end of a frame: whether the caller helps with the jobs left; then the first of them, with
        // kTookUp (0 until the worker has taken the help up), its strips (`tail`), and how many of them the two
        // have taken.
        std::atomic<bool> helpAsked{false};
        std::atomic<uint64_t> helpedFrom{0};
        std::vector<int> tail;
        std::atomic<int> tailTaken{0};
    };

    std::vector<std::thread> workers_;
    bool spin_ = true; // waits begin by polling for a while
    Entry entries_[kSlots];
    Entry pending_; // the job whose band 0 this thread has still to do
    alignas(64) std::atomic<uint32_t> posted_{0}; // jobs handed out
    std::unique_ptr<Progress[]> progress_;
    // The processor the caller handed the last job out from (-1 where unknown), and the processors this process
    // may run on: a worker that finds itself on the caller's processor moves off it.
    std::atomic<int> callerProcessor_{-1};
    std::vector<int> processors_;
    // Each strip's band, and the bands' shares they were dealt by.
    std::vector<uint8_t> owners_;
    std::vector<double> shares_;
    // The caller's time since the last balance (nanoseconds of the steady clock): when it handed out the first
    // job, and what it spent on its band and on waiting for the others.
    int64_t firstJob_ = -1;
    int64_t callerBusy_ = 0, callerWaiting_ = 0;
    // The time the caller spent in the helper band since the last balance, by the band it helped.
    std::vector<int64_t> helping_;
};

} // namespace platform::d3d
