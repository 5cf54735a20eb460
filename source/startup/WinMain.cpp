// The program's entry point. Start-up runs the steps that exist so far in their fixed order; the launcher
// and the game take over here once they are built.
#include <cstdio>
#include <new>
#include <string>

#include "archive/CFSReader.h"
#include "engine/Autoplay.h"
#include "engine/GameWinMain.h"
#include "fsound.h"
#include "startup/MsgException.h"
#include "text/TextTable.h"
#include "win32_kernel.h"

namespace {

constexpr const char* RESOURCE_LIBRARY = "Quelvar.dll";
constexpr const char* ARCHIVE = "Quelvar.cfs";
constexpr const char* INSTANCE_MUTEX = "Quelvar-SingleInstance";

HMODULE LoadResourceLibrary()
{
    HMODULE library = LoadLibraryA(RESOURCE_LIBRARY);
    if (!library) FatalErrorFixed(MSG_UNABLE_TO_LOAD, RESOURCE_LIBRARY, RESOURCE_LIBRARY, RESOURCE_LIBRARY);
    return library;
}

void LoadTextResource(HMODULE library)
{
    HRSRC found = FindResourceA(library, MAKEINTRESOURCEA(TEXT_RESOURCE_ID), TEXT_RESOURCE_TYPE);
    HGLOBAL loaded = found ? LoadResource(library, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    DWORD size = bytes ? SizeofResource(library, found) : 0;
    TextTable::LoadTexts(bytes, bytes ? size : 0);
}

} // namespace

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    HANDLE mutex = CreateMutexA(nullptr, TRUE, INSTANCE_MUTEX);
    const bool alreadyRunning = GetLastError() == ERROR_ALREADY_EXISTS;
    TextTable texts;
    HMODULE library = nullptr;
    int code = 0;
    try {
        library = LoadResourceLibrary();
        LoadTextResource(library);
        if (alreadyRunning) {
            std::printf("%s is already running.\n", Text(23));
            code = 1;
        } else if (commandLine.find("/autoplay") != std::string::npos) {
            gArchive.Open(ARCHIVE);
            FSOUND_Init(44100, 16, 1);
            FSOUND_SetSFXMasterVolume(128);
            AutoplaySettings settings;
            std::string error;
            if (!ParseAutoplay(commandLine, settings, error)) {
                std::fprintf(stderr, "quelvar: %s\n", error.c_str());
                code = 2;
            } else {
                if (!gGame.RegisterGameClass(nullptr)) FatalError(12);
                bool passed = false;
                const int32_t score = RunAutoplay(settings, passed);
                std::printf("%d %s\n", score, passed ? "passed" : "not passed");
            }
            FSOUND_Close();
        } else {
            gArchive.Open(ARCHIVE);
            std::printf("%s: resource library and %d texts loaded, archive open with %zu entries.\n"
                        "The launcher and the game are not built yet; nothing more to start.\n",
                        Text(23), TEXT_COUNT, gArchive.Directory().size());
        }
    } catch (const MsgException&) {
        std::fprintf(stderr, "%s\n", gMessageBuffer);
        code = 3;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s\n", Text(16));
        code = 4;
    }
    if (library) FreeLibrary(library);
    if (mutex) CloseHandle(mutex);
    return code;
}
