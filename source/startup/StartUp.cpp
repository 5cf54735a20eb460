/*
 * Runs the program's start-up in a fixed order and turns every exception into an exit code.
 * WinMain answers "/help" before anything is loaded. It then loads the resource library, stops
 * when another instance runs or the screen has fewer than 16 bits per pixel, opens the archive,
 * and reads the command line into the globals and the game object. The self-playing switches then
 * branch into RunSelfPlaying; otherwise the launcher runs while gGameHost points at a GameSeat for
 * the game. Each exception ends in Fail, which shows the message and returns a code from 2 to 5.
 */
#include "startup/StartUp.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "archive/CFSReader.h"
#include "engine/Autoplay.h"
#include "engine/GameWinMain.h"
#include "engine/Replay.h"
#include "fsound.h"
#include "launcher/LauncherApp.h"
#include "startup/ConsoleText.h"
#include "startup/GameGlobals.h"
#include "startup/GameSeat.h"
#include "startup/MsgException.h"
#include "text/TextTable.h"

namespace {

constexpr const char* ARCHIVE = "Quelvar.cfs";
constexpr int MINIMUM_BITS_PER_PIXEL = 16;

// A running game window, else a running launcher, brought to the front. Returns whether one was found.
bool BringRunningInstanceToFront()
{
    // Looks first for a window whose class and title are both text 23, then for one of class
    // "Launcher" with that title.
    HWND running = FindWindowA(Text(23), Text(23));
    if (!running) running = FindWindowA("Launcher", Text(23));
    if (!running) return false;
    SetForegroundWindow(running);
    BringWindowToTop(running);
    ShowWindow(running, SW_RESTORE);
    return true;
}

int ScreenBitsPerPixel()
{
    HDC dc = CreateCompatibleDC(nullptr);
    // Bits per pixel across all colour planes, e.g. 32 bits on one plane gives 32.
    const int bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    DeleteDC(dc);
    return bits;
}

// The message box of a fatal error; the same text goes to the terminal, where there may be no display.
int Fail(const char* message, int code)
{
    PrintConsole(stderr, std::string(message) + "\n");
    gGameGlobals.ReportFatalError(message);
    return code;
}

// The self-playing mode instead of the launcher; a malformed switch ends with code 2.
int RunSelfPlaying(const char* commandLine)
{
    AutoplaySettings settings;
    std::string error;
    if (!ParseAutoplay(commandLine, settings, error)) {
        PrintConsole(stderr, "quelvar: " + error + "\n");
        return 2;
    }
    if (!settings.replayFile.empty()) {
        ReplayScript script;
        if (!ReadReplay(settings.replayFile, script, error)) {
            PrintConsole(stderr, "quelvar: " + error + "\n");
            return 2;
        }
        // A replay takes its level, game number and difficulty from the script's header, runs
        // without fixed step and never records, so it follows the recorded run.
        settings.level = script.header.level;
        settings.gameNumber = script.header.gameNumber;
        settings.difficulty = script.header.difficulty;
        settings.fixedStep = false;
        settings.recordFile.clear();
        bool passed = false;
        std::string divergence;
        const int32_t score = RunAutoplay(settings, passed, &script, &divergence);
        std::printf("%d %s\n", score, passed ? "passed" : "not passed");
        // The score line is printed either way; the exit code is 0 only when no divergence was
        // reported.
        if (divergence.empty()) return 0;
        PrintConsole(stderr, "quelvar: the replay diverged: " + divergence + "\n");
        return 1;
    }
    if (settings.repeat == 1) {
        bool passed = false;
        std::string problem;
        const int32_t score = RunAutoplay(settings, passed, nullptr, &problem);
        std::printf("%d %s\n", score, passed ? "passed" : "not passed");
        if (problem.empty()) return 0;
        PrintConsole(stderr, "quelvar: " + problem + "\n");
        return 1;
    }
    // A soak: one game after another in this process, with the resident memory after each.
    for (uint32_t i = 0; i < settings.repeat; ++i) {
        AutoplaySettings one = settings;
        // Game numbers count up from the given one and wrap at 100000, e.g. 99999 with a repeat of
        // 3 plays 99999, 0 and 1.
        one.gameNumber = (settings.gameNumber + i) % 100000;
        bool passed = false;
        const int32_t score = RunAutoplay(one, passed);
        std::printf("%u\t%u\t%d\t%s\t%ld KiB\n", i + 1, one.gameNumber, score, passed ? "passed" : "not passed",
                    ResidentKilobytes());
        // Flushed after each game so that a reader of the output sees each line as soon as its
        // game ends.
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int ListAudioDevices()
{
    const int count = FSOUND_GetNumOutputDevices();
    // Having no device is reported on stderr, but the exit code is still 0.
    if (count == 0) std::fputs("quelvar: the audio system reports no playback device\n", stderr);
    for (int i = 0; i < count; ++i)
        std::printf("%s\n", FSOUND_GetOutputDeviceName(i));
    return 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand)
{
    // Checked before the resource library and the texts are loaded, so the usage text prints even
    // where loading would fail.
    if (std::strstr(commandLine ? commandLine : "", "/help")) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    // Declared outside the try, so it lives on through the catch handlers, which call Text for
    // their messages.
    TextTable texts;
    try {
        gGameGlobals.LoadResourceLibrary();
        if (gGameGlobals.IsAlreadyRunning()) {
            BringRunningInstanceToFront();
            // The exit code is 1 whether or not a window was found.
            return 1;
        }
        if (ScreenBitsPerPixel() < MINIMUM_BITS_PER_PIXEL) {
            MessageBoxA(nullptr, Text(78), Text(24), MB_ICONEXCLAMATION);
            return 0;
        }
        gArchive.Open(ARCHIVE);
        gGameGlobals.ReadCommandLine(instance, commandLine, GameWindowProc);
        gGame.mInstance = instance;
        gGame.mWindowedMode = gGameGlobals.IsWindowed();
        gGame.SetNoHardwareCursor(gGameGlobals.NoHardwareCursor());
        const std::string line(commandLine);
        // Any of the three switches anywhere in the line selects self-play; it runs with the
        // globals and the game already set from the command line, and no launcher is created.
        if (line.find("/autoplay") != std::string::npos || line.find("/record") != std::string::npos ||
            line.find("/replay") != std::string::npos)
            return RunSelfPlaying(commandLine);
        GameSeat seat(gGame);
        gGameHost = &seat;
        {
            CLauncherApp launcher;
            launcher.Create(instance, previousInstance, gGameGlobals.ResourceLibrary(), commandLine,
                            showCommand);
            launcher.Run();
        }
        gGameHost = nullptr;
        return 0;
    } catch (const Tessel::EFailed&) {
        return Fail(Text(34), 2);
    } catch (const MsgException&) {
        // The raise functions of MsgException.cpp have already written the location and message
        // into this buffer.
        return Fail(gMessageBuffer, 3);
    } catch (const std::bad_alloc&) {
        return Fail(Text(16), 4);
    } catch (...) {
        return Fail(Text(34), 5);
    }
}
