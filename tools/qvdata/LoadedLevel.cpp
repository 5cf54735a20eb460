#include "LoadedLevel.h"

#include "targets/BillboardSprite.h"

#include <cstdio>

#include "archive/CFSReader.h"
#include "platform_testing.h"
#include "toolbox/DataFolders.h"
#include "win32_user.h"

namespace {

constexpr const char* VIEW_CLASS = "QuelvarLevelView";

HWND MakeViewWindow()
{
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = VIEW_CLASS;
    RegisterClassExA(&windowClass);
    return CreateWindowExA(0, VIEW_CLASS, "level", WS_POPUP, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, nullptr,
                           nullptr, nullptr, nullptr);
}

} // namespace

std::string LevelPath(const std::string& name)
{
    char path[600];
    std::snprintf(path, sizeof path, "%s\\%s.lvl", Folders::Level.c_str(), name.c_str());
    return path;
}

LoadedLevel::~LoadedLevel()
{
    if (!mWindow) return;
    mRenderer.Release();
    DestroyWindow(mWindow);
}

bool LoadedLevel::Load(const std::string& name, const std::string& archive)
{
    platform::testing::UseHeadlessDisplay(SCREEN_WIDTH, SCREEN_HEIGHT, 32, 60);
    // A level looked at or computed on, not played: the scenery masks are made only for the billboards that
    // are shown (a picture of the level at rest, a wave at a moment), not for every billboard as the game does.
    gLazyZModifiers = true;
    gArchive.Open(archive.c_str());
    const std::string path = LevelPath(name);
    DWORD size = 0;
    const BYTE* level = gArchive.LoadFile(path, &size);
    if (!level) {
        std::fprintf(stderr, "qvdata: %s holds no level \"%s\" (no %s)\n", archive.c_str(), name.c_str(),
                     path.c_str());
        return false;
    }
    gArchive.ReleaseFile(level);

    mWindow = MakeViewWindow();
    mRenderer.Init(mWindow, true, false, 0, false, 0, 0);
    mRenderer.PlaceCamera(0);
    mRenderer.LoadLevel(path);
    return true;
}
