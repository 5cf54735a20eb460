#include "startup/StartUp.h"

#include <new>

#include "archive/CFSReader.h"
#include "launcher/LauncherApp.h"
#include "startup/ConsoleText.h"
#include "startup/GameGlobals.h"
#include "startup/MsgException.h"
#include "text/TextTable.h"

namespace {

constexpr const char* ARCHIVE = "Quelvar.cfs";
constexpr int MINIMUM_BITS_PER_PIXEL = 16;

// A running game window, else a running launcher, brought to the front. Returns whether one was found.
bool BringRunningInstanceToFront()
{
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

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand)
{
    TextTable texts;
    try {
        gGameGlobals.LoadResourceLibrary();
        if (gGameGlobals.IsAlreadyRunning()) {
            BringRunningInstanceToFront();
            return 1;
        }
        if (ScreenBitsPerPixel() < MINIMUM_BITS_PER_PIXEL) {
            MessageBoxA(nullptr, Text(78), Text(24), MB_ICONEXCLAMATION);
            return 0;
        }
        gArchive.Open(ARCHIVE);
        // The game's own window procedure takes the default one's place when the game joins the program.
        gGameGlobals.ReadCommandLine(instance, commandLine, DefWindowProcA);
        {
            CLauncherApp launcher;
            launcher.Create(instance, previousInstance, gGameGlobals.ResourceLibrary(), commandLine,
                            showCommand);
            launcher.Run();
        }
        return 0;
    } catch (const Tessel::EFailed&) {
        return Fail(Text(34), 2);
    } catch (const MsgException&) {
        return Fail(gMessageBuffer, 3);
    } catch (const std::bad_alloc&) {
        return Fail(Text(16), 4);
    } catch (...) {
        return Fail(Text(34), 5);
    }
}
