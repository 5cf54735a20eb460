// qvdata: the data tool for players, modders and tests. It works on the program's own classes, so what it
// prints is what the program reads.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "Commands.h"
#include "startup/ConsoleText.h"
#include "startup/MsgException.h"
#include "text/TextTable.h"
#include "win32_kernel.h"

namespace {

const char* const USAGE =
    "usage: qvdata [--texts DLL] GROUP COMMAND ...\n"
    "  cfs list ARCHIVE                      every entry: name, method, packed and unpacked size\n"
    "  cfs cat ARCHIVE NAME                  an entry's bytes to standard output\n"
    "  cfs ls ARCHIVE FOLDER SUFFIX [--subfolders]\n"
    "  cfs pack OUT.cfs DIR                  every file below DIR (bzip2 where it saves an eighth)\n"
    "  cfs unpack ARCHIVE DIR\n"
    "  res list DLL | res cat DLL TYPE ID | res pack OUT.dll MANIFEST\n"
    "  res icon DLL NAME DIR                 an icon's images as PNG files DIR/WxH.png\n"
    "  level check FILE [ARCHIVE]            a level file as the game reads it\n"
    "  level list [ARCHIVE] | level show NAME OUT [--x X] [--time MS] [--archive ARCHIVE]\n"
    "  data check DIR_OR_ARCHIVE [DLL]       is a data set complete and consistent\n"
    "  rules random SEED N                   the first N values of the level's generator after seeding SEED\n"
    "  rules wave LEVEL GROUP SEED [MODE] [--archive ARCHIVE]\n"
    "                                        the wave of the level's group GROUP from the generator seeded\n"
    "                                        with SEED (shaped for game mode MODE when given), a line per\n"
    "                                        entry: BILLBOARD TYPE START DIFFICULTY; then: end END\n"
    "  rules bag SEED COUNT                  the bonus kinds dealt into an empty bag with the bag seed SEED\n"
    "  scores dump FILE                      every high-score table: level, place, name, game, skill, score\n"
    "  scores verify FILE                    \"ok\", or why the launcher would ignore the file\n"
    "  scores add FILE LEVEL NAME GAMENUMBER DIFFICULTY SCORE   enter a score as the launcher does\n"
    "--texts DLL takes the fatal-error texts from a resource library's \"TXT_FILE\" 141; without it they "
    "come\n"
    "from a Quelvar.dll beside qvdata or in the current folder, when there is one.\n";

// Loads the text table from a resource library, as start-up does.
void LoadTextsFrom(const char* dll)
{
    HMODULE module = LoadLibraryA(dll);
    if (!module) FatalErrorFixed(MSG_UNABLE_TO_LOAD, dll, dll, dll);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(TEXT_RESOURCE_ID), TEXT_RESOURCE_TYPE);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    DWORD size = bytes ? SizeofResource(module, found) : 0;
    TextTable::LoadTexts(bytes, bytes ? size : 0);
    // The texts are copies; the library may go.
    FreeLibrary(module);
}

// Without --texts: the texts of a "Quelvar.dll" beside the tool or in the current folder (LoadLibraryA looks
// in that order), so that fatal errors read as sentences. A library that is missing or has no usable texts is
// no error here.
void LoadTextsIfThere()
{
    HMODULE module = LoadLibraryA("Quelvar.dll");
    if (!module) return;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(TEXT_RESOURCE_ID), TEXT_RESOURCE_TYPE);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (bytes) {
        try {
            TextTable::LoadTexts(bytes, SizeofResource(module, found));
        } catch (const MsgException&) {
        }
    }
    FreeLibrary(module);
}

} // namespace

int Usage(const char* text)
{
    std::fputs(text, stderr);
    return 2;
}

int main(int argc, char** argv)
{
    TextTable texts;
    Args args(argv + 1, argv + argc);
    try {
        if (args.size() >= 2 && args[0] == "--texts") {
            LoadTextsFrom(args[1].c_str());
            args.erase(args.begin(), args.begin() + 2);
        } else {
            LoadTextsIfThere();
        }
        if (args.empty()) return Usage(USAGE);
        std::string group = args[0];
        args.erase(args.begin());
        if (group == "cfs") return RunCfs(args);
        if (group == "res") return RunRes(args);
        if (group == "level") return RunLevel(args);
        if (group == "data") return RunData(args);
        if (group == "rules") return RunRules(args);
        if (group == "scores") return RunScores(args);
        return Usage(USAGE);
    } catch (const MsgException&) {
        PrintConsole(stderr, std::string(gMessageBuffer) + "\n");
        return 3;
    } catch (const std::bad_alloc&) {
        std::fputs("qvdata: out of memory\n", stderr);
        return 4;
    }
}
