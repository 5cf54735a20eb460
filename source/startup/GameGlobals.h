#pragma once
// The start-up fields that the launcher and the game share: the instance, the single-instance mutex, the
// resource library, the windowed and already-running flags and what the command line asks for. The process
// has one of these, gGameGlobals, destroyed at process exit. The game object takes these fields over when it
// joins.
//
// The entry point creates the mutex before anything else (CreateInstanceMutex), not a static constructor:
// this class lives in the library that the tests and tools link too, and none of them may pass for a
// running game.
#include <optional>
#include <string>

#include "win32.h"

namespace PlayerFiles {
struct ExtraOptions;
}

class GameGlobals {
  public:
    // Every instance of the program names the same mutex.
    static constexpr const char* INSTANCE_MUTEX = "Quelvar-SingleInstance";
    static constexpr const char* RESOURCE_LIBRARY = "Quelvar.dll";

    GameGlobals() = default;
    ~GameGlobals();
    GameGlobals(const GameGlobals&) = delete;
    GameGlobals& operator=(const GameGlobals&) = delete;

    // Creates the named mutex with initial ownership; it already existed when another instance runs.
    void CreateInstanceMutex();
    // Loads "Quelvar.dll" (raising the built-in three-language fatal error when it cannot) and hands its text
    // resource to the text table.
    void LoadResourceLibrary();
    // Starts the sound library (StartSound), stores the instance, registers the game window class with the
    // given window procedure (text 12 when refused) and reads the switches "/window", "/device" and
    // "/nodxcursor".
    void ReadCommandLine(HINSTANCE instance, const char* commandLine, WNDPROC gameWindowProcedure);
    // Shows a fatal message (when there is one) and releases what start-up took: sound, the resource library,
    // the mutex.
    void ReportFatalError(const char* message);

    HINSTANCE Instance() const { return mhInstance; }
    HMODULE ResourceLibrary() const { return mhResourceLibrary; }
    bool IsWindowed() const { return mbWindowed; }
    bool IsAlreadyRunning() const { return mbAlreadyRunning; }
    bool NoHardwareCursor() const { return mbNoHardwareCursor; }
    // The "/device" request: the number after the switch, -1 without the switch.
    int AdapterRequest() const { return miAdapterRequest; }
    // The adapter the request selected through the game's adapter selection (ReadCommandLine).
    unsigned CurrentAdapter() const;

    // The switches of a command line, read as substrings (case-sensitive, anywhere, in any order).
    struct Switches {
        bool windowed = false;
        bool noHardwareCursor = false;
        int adapterRequest = -1;
        // Beyond the original: "/integerscale" shows full screen at whole multiples of 800 x 600.
        bool wholeNumberScaling = false;
        // "/audio NAME": the playback device for this run, the text after the switch up to the next " /" or
        // the end, without the blanks around it ("" asks for the default device); no value without the
        // switch. "/audio list" asks for the list of devices instead of a game.
        std::optional<std::string> audioDevice;
        bool listAudioDevices = false;
    };
    static Switches ParseSwitches(const char* commandLine);

    // Starts the sound library on the playback device that the "/audio" switch names for this run, else on
    // the one "options.ini" keeps (saved); a device that cannot be had leaves the default one playing, with
    // one line on standard error.
    void StartSound(const Switches& switches, const PlayerFiles::ExtraOptions& saved);
    // Full screen at whole multiples of 800 x 600 when the "/integerscale" switch asks for it, else when
    // "options.ini" keeps that choice (saved).
    static void ChooseScaling(const Switches& switches, const PlayerFiles::ExtraOptions& saved);

  private:
    void Release();

    HINSTANCE mhInstance = nullptr;
    HANDLE mhMutex = nullptr;
    HMODULE mhResourceLibrary = nullptr;
    bool mbWindowed = false;
    bool mbAlreadyRunning = false;
    bool mbNoHardwareCursor = false;
    int miAdapterRequest = -1;
    bool mbSoundStarted = false;
};

extern GameGlobals gGameGlobals;
