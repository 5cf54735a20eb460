/*
 * Runs one level without the launcher and reports its score, played by a simulated mouse user, by
 * a replay, or by a person while it is recorded. ParseAutoplay turns the command line into
 * AutoplaySettings. RunAutoplay seeds the game's random numbers with the game number, switches to
 * the manual clock when the run must repeat exactly, opens the event log, starts the game, and
 * hands it either to a replay playback or to RunLoopSelfPlayed. RunLoopSelfPlayed drives the game
 * through its idle hook, where the clock is moved, the simulated player acts, and frames are
 * counted and captured. The score and pass state are read before the game is destroyed and the
 * clock goes back to real time.
 */
#include "engine/Autoplay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "archive/CFSReader.h"
#include "crt.h"
#include "engine/GameWinMain.h"
#include "engine/Replay.h"
#include "platform_testing.h"
#include "targets/BillboardSprite.h"
#include "targets/LevelReader.h"
#include "toolbox/DataFolders.h"
#include "win32_user.h"

namespace {

// At 16 ms a frame, 60 frames move the game clock by 960 ms.
constexpr DWORD FIXED_STEP_MS = 16;

// The value after a switch ("/game 7" or "/game7"); empty when the switch is absent.
bool SwitchValue(const std::string& line, const std::string& name, std::string& value)
{
    // The switch is found anywhere in the line by plain substring search, and its first occurrence
    // wins.
    const size_t at = line.find(name);
    if (at == std::string::npos) return false;
    size_t from = at + name.size();
    // A switch at the very end of the line gives an empty value but still returns true, which
    // callers test for.
    while (from < line.size() && line[from] == ' ')
        ++from;
    size_t to = from;
    while (to < line.size() && line[to] != ' ')
        ++to;
    value = line.substr(from, to - from);
    return true;
}

// The simulated player: every so often it looks at the targets on screen, chooses an enemy or a bonus target
// that no friend stands in front of, and shoots at a point of its picture; now and then it misses on purpose,
// it reloads an empty weapon, and after the end screen it clicks to leave.
class SimulatedPlayer {
  public:
    enum class Button { Left, Right };

    // The same seed gives the same sequence of choices, so with a fixed clock a self-played game
    // can be repeated.
    SimulatedPlayer(GameWinMain& game, uint32_t seed) : mGame(game), mRandom(seed) {}

    void Act()
    {
        const DWORD now = mGame.FrameTime();
        if (now < mNextAction) return;
        // The next action falls 180 to 439 ms later: 180 plus a remainder below 260.
        mNextAction = now + 180 + static_cast<DWORD>(mRandom() % 260);
        if (mGame.EndScreenDue()) {
            // On the end screen nothing else is done, and the click to leave is sent only once the
            // game's end delay has passed.
            if (mGame.EndDelayPassed()) Click(400, 300, Button::Left);
            return;
        }
        if (mGame.LevelRunOut() || mGame.IsClockFrozen()) return;
        const Weapon& weapon = mGame.Weapons().Current();
        // An empty weapon gets a right click to reload unless a reload is already under way, so
        // one reload is asked for at a time.
        if (weapon.rounds <= 0 && mGame.Weapons().TriggerState() != WeaponManager::TRIGGER_RELOADING) {
            Click(400, 300, Button::Right);
            return;
        }
        int x = 0, y = 0;
        if (!ChooseTarget(x, y)) {
            // With no target in reach, a partly empty weapon is reloaded one time in four.
            if (weapon.rounds < weapon.capacity && mRandom() % 4 == 0) Click(400, 300, Button::Right);
            return;
        }
        // One shot in eight is moved 40 to 79 pixels left or right to miss; the clamp keeps x on
        // screen, and y stays as chosen.
        if (mRandom() % 8 == 0)
            x += static_cast<int>(mRandom() % 2 ? 40 + mRandom() % 40 : -40 - mRandom() % 40);
        x = std::clamp(x, 0, static_cast<int>(SCREEN_WIDTH) - 1);
        Click(x, y, Button::Left);
        // Slot 3 keeps the button held, because Click posts no button-up for it; Release leaves
        // that to LetGo.
        if (mGame.Weapons().CurrentSlot() == 3) Release(x, y);
    }

  private:
    bool ChooseTarget(int& x, int& y)
    {
        // One hittable point is kept per target, so each eligible target has the same chance
        // whatever its size.
        std::vector<std::pair<int, int>> points;
        for (auto it = mGame.Targets().rbegin(); it != mGame.Targets().rend(); ++it) {
            BillboardSprite* target = it->second;
            const uint32_t type = target->Type();
            // Only enemies, bonus carriers and flying bonuses are shot at.
            if (!(IsEnemy(type) || IsBonusCarrier(type) || type == BonusFlying)) continue;
            RECT r{};
            if (!mGame.TargetScreenRect(*target, r)) continue;
            // Up to six random points in the target's screen rectangle are tried. A point counts
            // only if it is on screen, on the picture as PictureHit decides, and not covered by a
            // shown friend.
            for (int attempt = 0; attempt < 6; ++attempt) {
                const int px =
                    r.left +
                    static_cast<int>(mRandom() % static_cast<uint32_t>(std::max<LONG>(1, r.right - r.left)));
                const int py =
                    r.top +
                    static_cast<int>(mRandom() % static_cast<uint32_t>(std::max<LONG>(1, r.bottom - r.top)));
                if (px < 0 || py < 0 || px >= static_cast<int>(SCREEN_WIDTH) ||
                    py >= static_cast<int>(SCREEN_HEIGHT))
                    continue;
                if (!mGame.PictureHit(*target, px, py) || FriendInFront(target, px, py)) continue;
                points.emplace_back(px, py);
                break;
            }
        }
        if (points.empty()) return false;
        std::tie(x, y) = points[mRandom() % points.size()];
        return true;
    }

    bool FriendInFront(const BillboardSprite* chosen, int x, int y)
    {
        // The walk goes from the container's end and stops at the chosen target, so only targets
        // met before it in this order count as in front of it.
        for (auto it = mGame.Targets().rbegin(); it != mGame.Targets().rend() && it->second != chosen; ++it)
            if (it->second->IsShown() && !IsEnemy(it->second->Type()) && mGame.PictureHit(*it->second, x, y))
                return true;
        return false;
    }

    // The messages a person's mouse causes: the pointer moves there, then the button goes down (and up).
    void Click(int x, int y, Button button)
    {
        HWND window = mGame.Window();
        POINT at{x, y};
        // SetCursorPos takes screen coordinates, while mouse messages take client coordinates, so
        // only the cursor position is converted.
        ClientToScreen(window, &at);
        SetCursorPos(at.x, at.y);
        // Client y goes in the high 16 bits and x in the low 16: (400, 300) packs to 0x012C0190.
        const LPARAM where =
            static_cast<LPARAM>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFF));
        PostMessageA(window, WM_MOUSEMOVE, 0, where);
        if (button == Button::Left) {
            PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
            // In slot 3 the button stays down; LetGo sends the button-up later.
            if (mGame.Weapons().CurrentSlot() != 3) PostMessageA(window, WM_LBUTTONUP, 0, where);
        } else {
            PostMessageA(window, WM_RBUTTONDOWN, MK_RBUTTON, where);
            PostMessageA(window, WM_RBUTTONUP, 0, where);
        }
    }

    void Release(int x, int y)
    {
        mReleasePending = true;
        mReleaseX = x;
        mReleaseY = y;
    }

  public:
    // The automatic weapon's trigger is let go a little later.
    void LetGo()
    {
        // The button-up goes out once the frame time is within 60 ms of the next action: with the
        // next action at 1300 it is posted at 1240 or later.
        if (!mReleasePending || mGame.FrameTime() < mNextAction - 60) return;
        const LPARAM where = static_cast<LPARAM>((static_cast<uint32_t>(mReleaseY) << 16) |
                                                 (static_cast<uint32_t>(mReleaseX) & 0xFFFF));
        PostMessageA(mGame.Window(), WM_LBUTTONUP, 0, where);
        mReleasePending = false;
    }

  private:
    GameWinMain& mGame;
    std::mt19937 mRandom;
    // Zero makes the first due call act at once.
    DWORD mNextAction = 0;
    bool mReleasePending = false;
    int mReleaseX = 0, mReleaseY = 0;
};

} // namespace

// Switches missing from the line keep the values s already has, except the three flags at the end,
// which are always set from whether they appear.
bool ParseAutoplay(const std::string& line, AutoplaySettings& s, std::string& error)
{
    std::string value;
    if (SwitchValue(line, "/level", value)) s.level = value;
    if (SwitchValue(line, "/game", value)) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(value.c_str(), &end, 10);
        // The empty test is needed because strtoul on an empty string returns 0 with end at the
        // terminator, which would pass the *end test; *end rejects trailing text such as "12x".
        if (value.empty() || *end || n > 99999) {
            error = "/game needs a number from 0 to 99999";
            return false;
        }
        s.gameNumber = static_cast<uint32_t>(n);
    }
    if (SwitchValue(line, "/difficulty", value)) {
        // Exactly one digit, 0 to 3.
        if (value.size() != 1 || value[0] < '0' || value[0] > '3') {
            error = "/difficulty needs a number from 0 to 3";
            return false;
        }
        s.difficulty = value[0] - '0';
    }
    if (SwitchValue(line, "/events", value)) {
        if (value.empty()) {
            error = "/events needs a file name";
            return false;
        }
        s.eventsFile = value;
    }
    // Not checked: text that is not a number reads as 0, which turns screenshots off.
    if (SwitchValue(line, "/screenshots", value))
        s.screenshotEvery = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    if (SwitchValue(line, "/repeat", value)) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(value.c_str(), &end, 10);
        if (value.empty() || *end || n == 0 || n > 1000000) {
            error = "/repeat needs a number from 1 to 1000000";
            return false;
        }
        s.repeat = static_cast<uint32_t>(n);
    }
    if (SwitchValue(line, "/frames", value))
        s.maxFrames = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    if (SwitchValue(line, "/record", value)) {
        if (value.empty()) {
            error = "/record needs a file name";
            return false;
        }
        s.recordFile = value;
    }
    if (SwitchValue(line, "/replay", value)) {
        if (value.empty()) {
            error = "/replay needs a file name";
            return false;
        }
        s.replayFile = value;
    }
    s.simulatedPlayer = line.find("/autoplay") != std::string::npos;
    s.fixedStep = line.find("/fixedstep") != std::string::npos;
    s.windowed = line.find("/window") != std::string::npos;
    return true;
}

long ResidentKilobytes()
{
    // The second number in statm is the resident set in pages; with 4096-byte pages each one
    // counts as 4 KB.
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    // Returns 0 when the file cannot be read, as on a system without /proc.
    if (!(statm >> pages >> resident)) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

const char* UsageText()
{
    return "quelvar [/window] [/device N] [/nodxcursor] [/integerscale] [/audio NAME]\n"
           "  starts the launcher; a game started from it plays full screen unless /window is given.\n"
           "  /device N      the display adapter N (0: the primary one)\n"
           "  /nodxcursor    the arrow pointer instead of the weapon's crosshair\n"
           "  /integerscale  full screen at whole multiples of 800 x 600 (sharp pixels)\n"
           "  /audio NAME    the sound device NAME for this run; /audio list prints the devices\n"
           "\n"
           "quelvar /autoplay [/level NAME] [/game N] [/difficulty D] [/events FILE] [/fixedstep] [/window]\n"
           "                  [/frames N] [/screenshots EVERY] [/repeat N]\n"
           "  plays a level by itself, without the launcher, and prints the score and whether it passed.\n"
           "  /level NAME       the level (default: the first level of the campaign)\n"
           "  /game N           the game number, 0 to 99999 (default 12345); the same number plays the same game\n"
           "  /difficulty D     0 to 3 (default 1)\n"
           "  /events FILE      writes the game as tab-separated events, the game time in ms first\n"
           "  /fixedstep        the clock in steps of 16 ms a frame: runs as fast as it can, same result every time\n"
           "  /frames N         leaves after N frames\n"
           "  /screenshots N    writes autoplayNNNNNN.png every N frames\n"
           "  /repeat N         plays N games in a row (game numbers N, N+1, ...) and prints each one's score and\n"
           "                    the resident memory after it\n"
           "  /record FILE      also writes the game as a replay\n"
           "\n"
           "quelvar /record FILE [/level NAME] [/game N] [/difficulty D] [/window]\n"
           "  you play the level without the launcher, and the game is written as a replay (a small text file)\n"
           "quelvar /replay FILE [/events FILE] [/window]\n"
           "  plays a recorded game again, headless or in a window, and ends with the same score and events;\n"
           "  when it no longer matches, it says at which event and ends with exit code 1\n";
}

std::string FirstCampaignLevel()
{
    DWORD size = 0;
    const BYTE* data = gArchive.LoadFile(Folders::DataRoot + "campaign.dat", &size);
    // A missing campaign.dat gives null and size 0. The empty literal keeps the string constructor
    // from getting a null pointer, so the text is simply empty.
    std::string text(reinterpret_cast<const char*>(data ? data : reinterpret_cast<const BYTE*>("")), size);
    gArchive.ReleaseFile(data);
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line); // the version
    std::vector<std::string> names;
    gArchive.ListFiles(Folders::Level, ".lvl", names, false);
    // Each later line names a scenario. Campaign order decides: the first line matched by any
    // level wins, and among levels the byte order of names. The result drops the four characters
    // of ".lvl".
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (const std::string& file : names) {
            LevelReader reader;
            reader.Open((Folders::Level + file).c_str());
            if (!reader.SelectSection("LevelSettings")) continue;
            const auto& keys = reader.Sections().at("LevelSettings");
            const auto scenario = keys.find("Scenario");
            if (scenario != keys.end() && scenario->second == line) return file.substr(0, file.size() - 4);
        }
    }
    // With no match the first level in name order is used, or an empty name when there is none.
    return names.empty() ? std::string() : names.front().substr(0, names.front().size() - 4);
}

void RunLoopSelfPlayed(const AutoplaySettings& settings)
{
    SimulatedPlayer player(gGame, settings.gameNumber);
    uint32_t frames = 0;
    // A recording in real time runs on the manual clock moved along with the real one here, between
    // messages: every time the game reads is then a time the recording holds.
    const bool followRealTime = !settings.recordFile.empty() && !settings.fixedStep;
    const auto realNow = [] {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    };
    // The offset from real time to the manual clock is taken once; unsigned wrap-around in this
    // subtraction cancels when the offset is added back in the idle hook.
    const uint64_t realToClock = platform::testing::ClockMicroseconds() - realNow();
    // The hook captures locals by reference, so it is cleared as soon as RunLoop returns.
    gGame.mIdle = [&] {
        if (followRealTime) {
            const uint64_t real = realNow() + realToClock, clock = platform::testing::ClockMicroseconds();
            if (real > clock)
                platform::testing::AdvanceClockMicroseconds(real - clock);
            else
                // A presentation paced to the display's retrace moved the clock ahead: the wait for the
                // retrace happens here, in real time, so that the game runs no faster than the player.
                std::this_thread::sleep_for(std::chrono::microseconds(clock - real));
            // Half a millisecond of sleep while no frame is due keeps the loop from spinning.
            if (!gGame.IsFrameDue()) std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        if (settings.simulatedPlayer) player.LetGo();
        // Under the fixed step the clock moves only when no frame is due, and by 16 ms, so frames
        // are exactly one step apart.
        if (settings.fixedStep && !gGame.IsFrameDue()) platform::testing::AdvanceClock(FIXED_STEP_MS);
        if (!gGame.IsFrameDue()) return;
        // On reaching the limit, afterFrame runs once more for the last frame before quitting;
        // maxFrames 0 means no limit.
        if (settings.maxFrames != 0 && frames >= settings.maxFrames) {
            if (settings.afterFrame) settings.afterFrame();
            gGame.SetQuit();
            return;
        }
        if (settings.simulatedPlayer) player.Act();
        // afterFrame runs at the start of each due frame after the first, so it sees the frame
        // drawn before.
        if (frames > 0 && settings.afterFrame) settings.afterFrame();
        ++frames;
        // The number in the name is the frame count: with /screenshots 100 the files are
        // autoplay000100.png, autoplay000200.png and so on. When the front buffer cannot be read,
        // that shot is skipped.
        if (settings.screenshotEvery != 0 && frames % settings.screenshotEvery == 0) {
            std::vector<uint32_t> pixels;
            UINT width = 0, height = 0;
            char shot[32];
            std::snprintf(shot, sizeof shot, "autoplay%06u.png", frames);
            if (platform::testing::ReadFrontBuffer(gGame.Device(), pixels, width, height))
                platform::testing::SavePixelsPng(shot, pixels, static_cast<int>(width),
                                                 static_cast<int>(height));
        }
    };
    gGame.RunLoop();
    gGame.mIdle = nullptr;
}

int32_t RunAutoplay(const AutoplaySettings& settings, bool& passed, const ReplayScript* replay,
                    std::string* divergence)
{
    // The game's random numbers are seeded with the game number, so the same number gives the same
    // game.
    crt::srand(settings.gameNumber);
    std::ofstream events;
    if (!settings.eventsFile.empty()) events.open(settings.eventsFile, std::ios::binary | std::ios::trunc);
    const std::string name = settings.level.empty() ? FirstCampaignLevel() : settings.level;
    // Fixed-step runs, replays and recordings all need the manual clock, so that every clock
    // reading can be repeated.
    const bool manualClock = settings.fixedStep || replay || !settings.recordFile.empty();
    if (manualClock) platform::testing::UseManualClock(true);
    uint64_t base = 0;
    if (replay) {
        // The recording's own times, moved by a whole number of display retraces and milliseconds, so that
        // every reading of the clock and every wait for the retrace falls as it fell.
        constexpr uint64_t SAME_BEAT = 8333000; // a multiple of 1000 and of the 16666 us retrace at 60 Hz
        const uint64_t now = platform::testing::ClockMicroseconds();
        base = replay->header.start;
        // Example: a recorded start of 1,000,000 us and a clock at 20,000,000 differ by
        // 19,000,000, which rounds up to 3 beats, so base becomes 25,999,000 and the clock moves
        // by 5,999,000. A start still ahead of the clock is used as it is.
        if (base < now) base += (now - base + SAME_BEAT - 1) / SAME_BEAT * SAME_BEAT;
        platform::testing::AdvanceClockMicroseconds(base - now);
    } else if (settings.fixedStep) {
        // The fixed step owns the clock: whole milliseconds from the start, and no waiting for the display's
        // retrace (which would step the clock to the display's own beat).
        platform::testing::AdvanceClockMicroseconds(1000 - platform::testing::ClockMicroseconds() % 1000);
    }

    LevelInfo level;
    // A name too long for the field is cut to fit.
    std::snprintf(level.name, sizeof level.name, "%s", name.c_str());
    LauncherOptions options;
    options.difficulty = settings.difficulty;
    // Music is off in fixed-step runs and replays.
    options.music = !settings.fixedStep && !replay;
    // A replay keeps the recording's vertical sync choice; otherwise it is off only under the
    // fixed step.
    options.verticalSync = replay ? replay->header.verticalSync : !settings.fixedStep;
    // The fixed step always runs in a window.
    gGame.mWindowedMode = settings.windowed || settings.fixedStep;
    // The sink holds the local stream by reference, so it is removed before the function returns.
    const auto toFile = [&events](const std::string& line) {
        if (events.is_open()) events << line << '\n';
    };
    gGame.SetEventSink(toFile);
    // The first event line is time 0, then the game number, level and difficulty, separated by
    // tabs.
    if (events.is_open())
        events << "0\tgame\t" << settings.gameNumber << '\t' << name << '\t' << settings.difficulty << '\n';

    ReplayRecorder recorder;
    if (!settings.recordFile.empty()) {
        ReplayHeader header;
        header.level = name;
        header.gameNumber = settings.gameNumber;
        header.difficulty = settings.difficulty;
        header.windowed = gGame.mWindowedMode;
        header.verticalSync = options.verticalSync;
        header.start = platform::testing::ClockMicroseconds();
        // A failed open is reported through divergence only when one was passed in; the run goes
        // on either way.
        if (!recorder.Open(settings.recordFile, header) && divergence)
            *divergence = "cannot write " + settings.recordFile;
        recorder.Attach(toFile);
    }
    std::unique_ptr<ReplayPlayback> playback;
    // Playback starts from base, the shifted start time.
    if (replay) playback = std::make_unique<ReplayPlayback>(*replay, base, toFile);
    gGame.StartGame(settings.gameNumber, level, options, {}, {}, false);
    if (playback) {
        const std::string diverged = playback->Run();
        if (divergence) *divergence = diverged;
        // The playback is destroyed right after Run, before the game's state is read.
        playback.reset();
    } else {
        RunLoopSelfPlayed(settings);
    }
    // The recorder is detached before the score is read and the game destroyed.
    recorder.Detach();
    const int32_t score = gGame.Score();
    passed = gGame.IsLevelPassed();
    // The last line is "end", the score, then 1 for passed or 0.
    if (events.is_open()) events << "end\t" << score << '\t' << (passed ? 1 : 0) << '\n';
    gGame.SetEventSink(nullptr);
    gGame.DestroyGame();
    // The manual clock is turned off only when this run turned it on.
    if (manualClock) platform::testing::UseManualClock(false);
    return score;
}
