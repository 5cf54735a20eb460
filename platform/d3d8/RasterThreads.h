#pragma once
// The threads that share the drawing of a frame. Work on the target (a draw call's triangles, a clear, the
// copy of a presentation) is split by rows: the rows are dealt out in strips of kStripRows to the bands in
// turn, and each band is worked by one thread, the calling thread taking band 0. Every band goes through the
// whole call in its order and no two bands share a row, so a pixel is written by one thread only, in the
// order of the calls: the pixels are the same whatever the number of bands.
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

    // Calls job(Band) once for each band 0 to Count() - 1, band 0 on this thread, the others at the same time
    // on the workers, and returns when all are done. What the job reads and writes is handed over both ways.
    template <typename Job> void Run(Job& job) { Dispatch(&Call<Job>, &job); }

  private:
    template <typename Job> static void Call(void* job, Band band) { (*static_cast<Job*>(job))(band); }
    void Dispatch(void (*call)(void*, Band), void* job);
    void Work(int index, int count);
    void Stop();

    std::vector<std::thread> workers_;
    bool spin_ = true; // waits begin by polling for a while
    void (*call_)(void*, Band) = nullptr;
    void* job_ = nullptr;
    // Bumped for each job (and once more to stop); workers wait for it to change.
    std::atomic<uint32_t> generation_{0};
    std::atomic<int> remaining_{0};
    std::atomic<bool> stopping_{false};
};

} // namespace platform::d3d
