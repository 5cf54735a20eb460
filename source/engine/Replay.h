#pragma once
// Games as small text files (beyond the original; for bug reports and tests): the level, the game number, the
// difficulty and the input the game window received, each message and each frame with the time of the clock,
// and the game's events to check a replay against. A replay plays the same game again, headless or in a
// window, and says at which event it no longer matches.
//
// The file: "quelvar-replay 1", then "level NAME", "game N", "difficulty D", "windowed 0|1", "vsync 0|1",
// "start MICROSECONDS", then one line per item, the time in microseconds after the start first:
//   T m MESSAGE WPARAM LPARAM   an input message as the loop took it from the queue
//   T f                         a frame drawn
//   T q                         the recording stopped (last)
//   e LINE                      an event of the game (the text the event file gets)
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

struct ReplayHeader {
    std::string level;
    uint32_t gameNumber = 0;
    int32_t difficulty = 1;
    bool windowed = true;
    bool verticalSync = false;
    uint64_t start = 0; // the platform clock at the start, in microseconds
};

// Writes what the game window receives while the game object's loop runs.
class ReplayRecorder {
  public:
    bool Open(const std::string& path, const ReplayHeader& header);
    // Installs the game's hooks; events pass on to next (may be empty).
    void Attach(std::function<void(const std::string&)> next);
    void Detach();

  private:
    std::ofstream mOut;
    uint64_t mStart = 0;
};

// A recorded game read back.
struct ReplayScript {
    struct Item {
        char kind = 'f'; // 'm', 'f', 'q' or 'e'
        uint64_t time = 0;
        uint32_t message = 0;
        uint64_t wParam = 0;
        int64_t lParam = 0;
        std::string event;
    };
    ReplayHeader header;
    std::vector<Item> items;
};

// False (with a reason naming the line) for a file that is not a replay.
bool ReadReplay(const std::string& path, ReplayScript& script, std::string& error);

// Plays a game from a script on the manual clock, the script's times counted from base. Made before
// StartGame (it checks the game's events from the first), run after it.
class ReplayPlayback {
  public:
    ReplayPlayback(const ReplayScript& script, uint64_t base, std::function<void(const std::string&)> events);
    ~ReplayPlayback();
    ReplayPlayback(const ReplayPlayback&) = delete;
    ReplayPlayback& operator=(const ReplayPlayback&) = delete;
    // The game's loop driven by the script. Empty when every frame and event matched, else where it diverged.
    std::string Run();

  private:
    void Diverge(const std::string& why);
    void SkipEvents();
    const ReplayScript& mScript;
    uint64_t mBase;
    std::function<void(const std::string&)> mEvents;
    std::vector<std::string> mExpected;
    size_t mNext = 0, mEventCount = 0, mFrames = 0;
    bool mStopped = false; // the recording's end was reached
    std::string mDivergence;
};
