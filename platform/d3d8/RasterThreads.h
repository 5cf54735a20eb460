#pragma once
// The threads that share the drawing of a frame. Work on the target (a draw call's triangles, a clear, the
// copy of a presentation) is split by rows: the rows are dealt out in strips of kStripRows to the bands in
// turn, and each band is worked by one thread. Every band goes through the whole call in its order, no two
// bands share a row, and a call is done before the next begins, so each pixel sees the calls in their order:
// the pixels are the same whatever the number of bands and whichever thread works which.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace platform::d3d {

constexpr int kStripShift = 3;
constexpr int kStripRows = 1 << kStripShift;
constexpr int kMaxRasterThreads = 64;

// The rows of one band: strip k (rows k * kStripRows to k * kStripRows + kStripRows - 1) belongs to band
// k % count. Rows are never negative.
struct Band {
    int index = 0;
    int count = 1;

    bool Owns(int row) const { return count == 1 || (row >> kStripShift) % count == index; }
    // The first row at or after `row` that the band owns.
    int FirstFrom(int row) const
    {
        if (count == 1) return row;
        const int strip = row >> kStripShift;
        const int ahead = (index - strip % count + count) % count;
        return ahead == 0 ? row : (strip + ahead) << kStripShift;
    }
};

// How many threads draw: QV_RASTER_THREADS when it is set to a number from 1 (everything on the calling
// thread), else the processors there are; at most kMaxRasterThreads.
int DefaultRasterThreads();

class RasterThreads {
  public:
    // `count` threads in all, the caller's included; fewer when the system will not start more.
    explicit RasterThreads(int count);
    ~RasterThreads();
    RasterThreads(const RasterThreads&) = delete;
    RasterThreads& operator=(const RasterThreads&) = delete;

    int Count() const { return static_cast<int>(workers_.size()) + 1; }

    // Calls job(Band) once for each of `bands` bands (at most kMaxRasterThreads), each on whichever thread
    // takes it first, this one included, and returns when all are done: a worker kept from running holds
    // nothing up but the band it has taken. What the job reads and writes is handed over both ways.
    template <typename Job> void Run(int bands, Job& job) { Dispatch(bands, &Call<Job>, &job); }

  private:
    template <typename Job> static void Call(void* job, Band band) { (*static_cast<Job*>(job))(band); }
    void Dispatch(int bands, void (*call)(void*, Band), void* job);
    void TakeBands();
    void Work();
    void KeepOffCallersProcessor();
    void Stop();

    std::vector<std::thread> workers_;
    bool spin_ = true; // waits begin by polling for a while
    void (*call_)(void*, Band) = nullptr;
    void* job_ = nullptr;
    // Bumped for each job (and once more to stop); workers wait for it to change.
    std::atomic<uint32_t> generation_{0};
    // The job's band count << 16 | the next band to take.
    std::atomic<uint32_t> claims_{0};
    std::atomic<int> done_{0};
    std::atomic<bool> stopping_{false};
    // The processor the caller handed the last job out from (-1 where unknown), and the processors this process
    // may run on: a worker that finds itself on the caller's processor moves off it.
    std::atomic<int> callerProcessor_{-1};
    std::vector<int> processors_;
};

} // namespace platform::d3d
