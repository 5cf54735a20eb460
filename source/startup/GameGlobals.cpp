#include "startup/GameGlobals.h"

#include "engine/GameWinMain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "d3d8.h"
#include "fsound.h"
#include "qv_display.h"
#include "launcher/PlayerFiles.h"
#include "startup/MsgException.h"
#include "text/TextTable.h"

GameGlobals gGameGlobals;

void GameGlobals::CreateInstanceMutex()
{
    mhMutex = CreateMutexA(nullptr, TRUE, INSTANCE_MUTEX);
    mbAlreadyRunning = GetLastError() == ERROR_ALREADY_EXISTS;
}

GameGlobals::~GameGlobals()
{
    Release();
}

void GameGlobals::Release()
{
    if (mbSoundStarted) FSOUND_Close();
    mbSoundStarted = false;
    if (mhResourceLibrary) FreeLibrary(mhResourceLibrary);
    mhResourceLibrary = nullptr;
    mbWindowed = false;
    mbAlreadyRunning = false;
    mhInstance = nullptr;
    if (mhMutex) CloseHandle(mhMutex);
    mhMutex = nullptr;
}

void GameGlobals::LoadResourceLibrary()
{
    mhResourceLibrary = LoadLibraryA(RESOURCE_LIBRARY);
    if (!mhResourceLibrary)
        FatalErrorFixed(MSG_UNABLE_TO_LOAD, RESOURCE_LIBRARY, RESOURCE_LIBRARY, RESOURCE_LIBRARY);
    HRSRC found = FindResourceA(mhResourceLibrary, MAKEINTRESOURCEA(TEXT_RESOURCE_ID), TEXT_RESOURCE_TYPE);
    HGLOBAL loaded = found ? LoadResource(mhResourceLibrary, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = bytes ? SizeofResource(mhResourceLibrary, found) : 0;
    TextTable::LoadTexts(bytes, bytes ? size : 0);
}

namespace {

constexpr const char* AUDIO_SWITCH = "/audio";
constexpr const char* BLANKS = " \t";

// The text after the first "/audio" up to the next " /" or the end, without the blanks around it.
std::optional<std::string> AudioSwitchValue(const std::string& line)
{
    const size_t at = line.find(AUDIO_SWITCH);
    if (at == std::string::npos) return std::nullopt;
    const size_t start = at + std::strlen(AUDIO_SWITCH);
    std::string value = line.substr(start, line.find(" /", start) - start);
    const size_t first = value.find_first_not_of(BLANKS);
    if (first == std::string::npos) return std::string();
    return value.substr(first, value.find_last_not_of(BLANKS) + 1 - first);
}

// Names the playback device before the sound library opens it: the switch's choice for this run, else the
// one "options.ini" keeps.
std::string ChooseAudioDevice(const GameGlobals::Switches& switches, const PlayerFiles::ExtraOptions& saved)
{
    const std::string device = switches.audioDevice ? *switches.audioDevice : saved.audioDevice;
    FSOUND_SetOutputDevice(device.c_str());
    return device;
}

// A name from the command line or a file, fit to print on a terminal: control characters become '?'.
std::string Printable(std::string text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text;
}

} // namespace

GameGlobals::Switches GameGlobals::ParseSwitches(const char* commandLine)
{
    Switches s;
    const char* line = commandLine ? commandLine : "";
    s.windowed = std::strstr(line, "/window") != nullptr;
    s.noHardwareCursor = std::strstr(line, "/nodxcursor") != nullptr;
    s.wholeNumberScaling = std::strstr(line, "/integerscale") != nullptr;
    if (const char* device = std::strstr(line, "/device"))
        // atoi's rules: leading blanks skipped, no number reads 0 (the primary adapter).
        s.adapterRequest = std::atoi(device + std::strlen("/device"));
    s.audioDevice = AudioSwitchValue(line);
    s.listAudioDevices = s.audioDevice == "list";
    return s;
}

void GameGlobals::StartSound(const Switches& switches, const PlayerFiles::ExtraOptions& saved)
{
    const std::string device = ChooseAudioDevice(switches, saved);
    FSOUND_Init(44100, 16, 1);
    // Without any sound there is nothing to say: the game runs silently, as on a machine without a device.
    if (!device.empty() && FSOUND_GetMaxSamples() != 0 && device != FSOUND_GetOutputDevice())
        std::fprintf(stderr, "quelvar: the audio device \"%s\" cannot be opened; the default device plays\n",
                     Printable(device).c_str());
    FSOUND_SetSFXMasterVolume(128);
    mbSoundStarted = true;
}

void GameGlobals::ChooseScaling(const Switches& switches, const PlayerFiles::ExtraOptions& saved)
{
    QvSetWholeNumberScaling(switches.wholeNumberScaling || saved.wholeNumberScaling ? TRUE : FALSE);
}

void GameGlobals::ReadCommandLine(HINSTANCE instance, const char* commandLine, WNDPROC gameWindowProcedure)
{
    const Switches s = ParseSwitches(commandLine);
    // What "options.ini" keeps beyond the launcher's five fields, for the choices a switch may override.
    PlayerFiles::ExtraOptions saved;
    PlayerFiles::ReadOptions(&saved);
    StartSound(s, saved);
    mhInstance = instance;

    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = gameWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(101));
    windowClass.hIconSm = windowClass.hIcon;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = Text(23);
    if (!RegisterClassExA(&windowClass)) FatalError(12);

    mbWindowed = s.windowed;
    miAdapterRequest = s.adapterRequest;
    // -1 (no switch) asks for the automatic choice, as any number the machine has no adapter for.
    gGame.SelectAdapter(static_cast<UINT>(s.adapterRequest), nullptr);
    mbNoHardwareCursor = s.noHardwareCursor;
    ChooseScaling(s, saved);
}

unsigned GameGlobals::CurrentAdapter() const
{
    return gGame.Adapter();
}

void GameGlobals::ReportFatalError(const char* message)
{
    if (message) {
        if (gGame.Window()) ShowWindow(gGame.Window(), SW_HIDE);
        MessageBoxA(nullptr, message, Text(24), MB_ICONEXCLAMATION);
    }
    gGame.Release();
    Release();
}
