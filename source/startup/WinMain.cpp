// The program's process entry: as a Windows program started from its shortcut, it works in the folder that
// holds it (its data and the player's files are there), and its command line is its arguments joined by
// blanks. The single-instance mutex is taken before anything else, except for "/audio list", which only
// prints the playback devices.
#include <string>

#include "startup/GameGlobals.h"
#include "startup/StartUp.h"

int main(int argc, char** argv)
{
    char program[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string folder(program, length < MAX_PATH ? length : 0);
    if (folder.rfind('/') != std::string::npos)
        SetCurrentDirectoryA(folder.substr(0, folder.rfind('/') + 1).c_str());

    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    if (GameGlobals::ParseSwitches(commandLine.c_str()).listAudioDevices) return ListAudioDevices();
    gGameGlobals.CreateInstanceMutex();
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWNORMAL);
}
