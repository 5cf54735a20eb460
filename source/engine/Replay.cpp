/*
 * Records a game as a text file through the hooks of the global gGame, and plays such a file back
 * to check that the game does the same again. The recorder writes a header, then input messages
 * and frame starts stamped with microseconds since the header's start, game events without a time,
 * and a final stop line. ReadReplay checks that file and parses it into a script. Playback hands
 * the recorded messages to the window from the idle hook, moves the testing clock to each recorded
 * time, and compares every frame and event with the script; the first mismatch is kept, quits the
 * loop, and is what Run returns, empty when there is none.
 */
#include "engine/Replay.h"

#include <sstream>

#include "engine/GameWinMain.h"
#include "platform_testing.h"
#include "win32_user.h"

namespace {

// The input messages a replay gives back. Characters are left out: the loop makes them again from the keys.
bool IsRecordedInput(UINT message)
{
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return true;
    default:
        return false;
    }
}

// The testing clock, which playback moves forward, so recorded and replayed times are read from
// the same source.
uint64_t Now()
{
    return platform::testing::ClockMicroseconds();
}

} // namespace

bool ReplayRecorder::Open(const std::string& path, const ReplayHeader& header)
{
    mOut.open(path, std::ios::binary | std::ios::trunc);
    if (!mOut) return false;
    mStart = header.start;
    // These lines are written in the order ReadReplay expects them.
    mOut << "quelvar-replay 1\nlevel " << header.level << "\ngame " << header.gameNumber << "\ndifficulty "
         << header.difficulty << "\nwindowed " << (header.windowed ? 1 : 0) << "\nvsync "
         << (header.verticalSync ? 1 : 0) << "\nstart " << header.start << '\n';
    return static_cast<bool>(mOut);
}

void ReplayRecorder::Attach(std::function<void(const std::string&)> next)
{
    // Only messages that IsRecordedInput accepts are written, and their times count from the
    // header's start.
    gGame.mOnMessage = [this](const MSG& m) {
        if (!IsRecordedInput(m.message)) return;
        mOut << Now() - mStart << " m " << m.message << ' ' << static_cast<uint64_t>(m.wParam) << ' '
             << static_cast<int64_t>(m.lParam) << '\n';
    };
    gGame.mBeforeFrame = [this] { mOut << Now() - mStart << " f\n"; };
    // Playback clears this flag as well; Detach and the playback's destructor set it back.
    gGame.mPaintDraws = false;
    // Event lines have no time; each one is still passed on to next when one is given.
    gGame.SetEventSink([this, next](const std::string& line) {
        mOut << "e " << line << '\n';
        if (next) next(line);
    });
}

void ReplayRecorder::Detach()
{
    // The stop line is written only while the frame hook is set, so a second Detach adds none.
    if (mOut.is_open() && gGame.mBeforeFrame) mOut << Now() - mStart << " q\n";
    gGame.mOnMessage = nullptr;
    gGame.mBeforeFrame = nullptr;
    gGame.mPaintDraws = true;
    mOut.flush();
}

bool ReadReplay(const std::string& path, ReplayScript& script, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::string line;
    if (!std::getline(in, line) || line != "quelvar-replay 1") {
        error = path + ": not a replay (the first line is not \"quelvar-replay 1\")";
        return false;
    }
    ReplayHeader& h = script.header;
    int number = 1;
    const auto bad = [&](const std::string& why) {
        error = path + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    for (const char* key : {"level", "game", "difficulty", "windowed", "vsync", "start"}) {
        ++number;
        if (!std::getline(in, line)) return bad(std::string("missing \"") + key + "\"");
        const std::string prefix = std::string(key) + " ";
        if (line.compare(0, prefix.size(), prefix) != 0) return bad(std::string("expected \"") + key + "\"");
        const std::string value = line.substr(prefix.size());
        std::istringstream v(value);
        uint64_t n = 0;
        if (prefix == "level ") {
            // The level name is the rest of the line as it stands, 1 to 255 characters.
            if (value.empty() || value.size() > 255) return bad("bad level name");
            h.level = value;
            continue;
        }
        // The eof check after the number rejects trailing text, so "12x" fails.
        if (!(v >> n) || !v.eof()) return bad("bad number");
        if (prefix == "game ") {
            if (n > 99999) return bad("game number out of range");
            h.gameNumber = static_cast<uint32_t>(n);
        } else if (prefix == "difficulty ") {
            if (n > 3) return bad("difficulty out of range");
            h.difficulty = static_cast<int32_t>(n);
        } else if (prefix == "windowed ") {
            h.windowed = n != 0;
        } else if (prefix == "vsync ") {
            h.verticalSync = n != 0;
        } else {
            h.start = n;
        }
    }
    uint64_t last = 0;
    while (std::getline(in, line)) {
        ++number;
        ReplayScript::Item item;
        // Event lines carry no time and so are left out of the ordering check.
        if (line.compare(0, 2, "e ") == 0) {
            item.kind = 'e';
            item.event = line.substr(2);
            script.items.push_back(std::move(item));
            continue;
        }
        std::istringstream fields(line);
        std::string kind;
        if (!(fields >> item.time >> kind) || (kind != "m" && kind != "f" && kind != "q"))
            return bad("not an item");
        // Equal times pass; only a decrease fails.
        if (item.time < last) return bad("time runs backwards");
        last = item.time;
        item.kind = kind[0];
        // A message item needs three more fields and a message type that the recorder keeps.
        if (item.kind == 'm' &&
            (!(fields >> item.message >> item.wParam >> item.lParam) || !IsRecordedInput(item.message)))
            return bad("not an input message");
        script.items.push_back(std::move(item));
    }
    return true;
}

ReplayPlayback::ReplayPlayback(const ReplayScript& script, uint64_t base,
                               std::function<void(const std::string&)> events)
    : mScript(script), mBase(base), mEvents(std::move(events))
{
    // The recorded events in order, matched one by one as the replay raises them.
    for (const auto& item : script.items)
        if (item.kind == 'e') mExpected.push_back(item.event);
    gGame.SetEventSink([this](const std::string& line) {
        if (mStopped) return; // after the end of the recording
        if (mEvents) mEvents(line);
        // The replay's nth event must equal the nth recorded one; an event beyond the recording
        // also diverges.
        if (mEventCount >= mExpected.size())
            Diverge("event " + std::to_string(mEventCount + 1) + " \"" + line + "\" was not recorded");
        else if (mExpected[mEventCount] != line)
            Diverge("event " + std::to_string(mEventCount + 1) + ": recorded \"" + mExpected[mEventCount] +
                    "\", replayed \"" + line + "\"");
        ++mEventCount;
    });
    gGame.mPaintDraws = false;
    gGame.mBeforeFrame = [this] {
        // A frame the recording has next; any other is a divergence.
        if (mStopped) return;
        // Events between items are checked by the sink, not here, so they are passed over before
        // looking for the frame.
        SkipEvents();
        if (mNext >= mScript.items.size() || mScript.items[mNext].kind != 'f')
            Diverge("frame " + std::to_string(mFrames + 1) + " was not recorded there");
        else
            ++mNext;
        ++mFrames;
    };
}

ReplayPlayback::~ReplayPlayback()
{
    gGame.mIdle = nullptr;
    gGame.mBeforeFrame = nullptr;
    gGame.mPaintDraws = true;
    gGame.SetEventSink(nullptr);
}

void ReplayPlayback::Diverge(const std::string& why)
{
    // Only the first divergence is kept; later ones still ask the loop to quit.
    if (mDivergence.empty()) mDivergence = why;
    gGame.SetQuit();
}

void ReplayPlayback::SkipEvents()
{
    while (mNext < mScript.items.size() && mScript.items[mNext].kind == 'e')
        ++mNext;
}

std::string ReplayPlayback::Run()
{
    // The recording's loop took its messages from the queue one batch at a time and, once the queue was
    // empty, brought the clock up to date and drew the frame when it was due. The replay hands each batch to
    // the window as the loop would, then moves the clock to the next frame's time.
    gGame.mIdle = [this] {
        const auto moveClockTo = [this](uint64_t time) {
            // The clock only moves forward; a time already passed leaves it as it is.
            const uint64_t now = Now(), target = mBase + time;
            if (target > now) platform::testing::AdvanceClockMicroseconds(target - now);
        };
        SkipEvents();
        if (mNext >= mScript.items.size()) {
            if (!gGame.IsQuit()) Diverge("the recording ends while the game goes on");
            return;
        }
        // Hands over the batch of messages recorded before the next frame or stop, each at its
        // recorded time.
        while (mNext < mScript.items.size() && mScript.items[mNext].kind == 'm' && !gGame.IsQuit()) {
            const ReplayScript::Item& item = mScript.items[mNext++];
            moveClockTo(item.time);
            MSG message{gGame.Window(),
                        item.message,
                        static_cast<WPARAM>(item.wParam),
                        static_cast<LPARAM>(item.lParam),
                        GetTickCount(),
                        POINT{0, 0}};
            // TranslateMessage makes the character messages from the keys, as the recording's loop
            // did.
            TranslateMessage(&message);
            DispatchMessageA(&message);
            SkipEvents();
        }
        if (mNext >= mScript.items.size() || gGame.IsQuit()) return;
        const ReplayScript::Item& item = mScript.items[mNext];
        moveClockTo(item.time);
        if (item.kind == 'q') {
            // The recording stopped here without the game's own ending (a frame limit, a closed window).
            ++mNext;
            mStopped = true;
            gGame.SetQuit();
        } else if (item.kind == 'f' && !gGame.IsFrameDue()) {
            Diverge("frame " + std::to_string(mFrames + 1) + " is not due at its recorded time");
        }
    };
    gGame.RunLoop();
    gGame.mIdle = nullptr;
    // An end with recorded events still missing counts as a divergence, unless an earlier one is
    // already kept.
    if (mDivergence.empty() && mEventCount < mExpected.size())
        mDivergence = "the replay ended after " + std::to_string(mEventCount) + " of " +
                      std::to_string(mExpected.size()) + " recorded events";
    return mDivergence;
}
