// The game's frame: a demo level played by the self-playing mode on the fixed step, headless, 800 x 600: the
// whole frame and its drawing alone (median and 99th percentile), and the process's peak resident memory.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

#include "archive/CFSReader.h"
#include "engine/Autoplay.h"
#include "engine/GameWinMain.h"
#include "fsound.h"
#include "platform_testing.h"
#include "text/TextTable.h"
#include "win32_gdi.h"
#include "win32_kernel.h"
#include "win32_user.h"

namespace {

double Percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

void LoadTexts(const char* dll)
{
    HMODULE module = LoadLibraryA(dll);
    HRSRC found =
        module ? FindResourceA(module, MAKEINTRESOURCEA(TEXT_RESOURCE_ID), TEXT_RESOURCE_TYPE) : nullptr;
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    TextTable::LoadTexts(bytes, bytes ? SizeofResource(module, found) : 0);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string content = QV_BINARY_DIR "/content/";
    const char* level = argc > 1 ? argv[1] : "western2";
    const uint32_t frames = argc > 2 ? static_cast<uint32_t>(std::atoi(argv[2])) : 3000;
    TextTable texts;
    LoadTexts((content + "Quelvar.dll").c_str());
    gArchive.Open((content + "Quelvar.cfs").c_str());
    platform::testing::UseHeadlessDisplay(1024, 768, 32, 60);
    FSOUND_Init(44100, 16, 1);

    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = GameWindowProc;
    windowClass.lpszClassName = Text(23);
    RegisterClassExA(&windowClass);

    std::vector<double> frame, drawing;
    AutoplaySettings settings;
    settings.level = level;
    settings.fixedStep = true;
    settings.maxFrames = frames;
    settings.afterFrame = [&] {
        frame.push_back(gGame.LastFrameMicroseconds() / 1000.0);
        drawing.push_back(gGame.LastDrawMicroseconds() / 1000.0);
    };
    bool passed = false;
    RunAutoplay(settings, passed);
    FSOUND_Close();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("level: %s, %zu frames\n", level, frame.size());
    std::printf("frame median: %.2f ms\n", Percentile(frame, 0.5));
    std::printf("frame 99th percentile: %.2f ms\n", Percentile(frame, 0.99));
    std::printf("drawing median: %.2f ms\n", Percentile(drawing, 0.5));
    std::printf("drawing 99th percentile: %.2f ms\n", Percentile(drawing, 0.99));
    std::printf("peak resident memory: %ld MB\n", usage.ru_maxrss / 1024);
    return 0;
}
