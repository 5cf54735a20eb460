// The desktop backend on a real X server (Xvfb, when installed): a shaped top-level window shows its
// painted pixels inside its region and the desktop behind it outside. The test starts this program again
// under xvfb-run in the role of the desktop program and reads the screen with ImageMagick's import.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "backend/VideoBackend.h"
#include "image/Picture.h"
#include "platform_testing.h"
#include "support/TempDir.h"
#include "win32.h"

extern char** environ;

namespace {

constexpr const char* kRoleVariable = "QV_SDL_DESKTOP_SHOT";

bool OnPath(const char* program)
{
    const std::string command = std::string("command -v ") + program + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

LRESULT CALLBACK PaintRed(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        HBRUSH red = CreateSolidBrush(RGB(220, 20, 20));
        FillRect(dc, &client, red);
        DeleteObject(red);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Run under Xvfb with a white root window: shows a window shaped as its left half and takes a screenshot.
TEST(SdlDesktop, Role)
{
    const char* shot = std::getenv(kRoleVariable);
    if (!shot) GTEST_SKIP() << "run by SdlDesktop.ShapedWindowShowsOnlyItsRegion";
    platform::video::SetVideoChoice(platform::video::VideoChoice::Automatic);
    ASSERT_STREQ(platform::video::Video().Name(), "sdl");
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32); // a 24-bit X screen keeps 32-bit pixels
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    ReleaseDC(nullptr, screen);

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PaintRed;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "Shaped";
    RegisterClassExA(&wc);
    HWND window = CreateWindowExA(0, "Shaped", "shaped", WS_POPUP | WS_CLIPCHILDREN, 100, 100, 200, 100,
                                  nullptr, nullptr, nullptr, nullptr);
    SetWindowRgn(window, CreateRectRgn(0, 0, 100, 100), TRUE);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    for (int i = 0; i < 60; ++i) {
        platform::testing::RunUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string command = std::string("import -window root png:") + shot;
    ASSERT_EQ(std::system(command.c_str()), 0);
    DestroyWindow(window);
}

TEST(SdlDesktop, ShapedWindowShowsOnlyItsRegion)
{
    if (std::getenv(kRoleVariable)) GTEST_SKIP();
    if (!OnPath("xvfb-run") || !OnPath("import"))
        GTEST_SKIP() << "xvfb-run or ImageMagick's import is not installed";
    TempDir dir;
    const std::string shot = (dir.Path() / "screen.png").string();
    const std::string roleVariable = std::string(kRoleVariable) + "=" + shot;
    std::vector<char*> environment;
    // The desktop program's system libraries (D-Bus, X11) keep memory to the end of the process, which the
    // leak checker of a sanitizer build would count against it.
    std::string sanitizer = "ASAN_OPTIONS=detect_leaks=0";
    for (char** e = environ; *e; ++e) {
        const std::string variable = *e;
        if (variable.rfind("SDL_VIDEODRIVER=", 0) == 0) continue;
        if (variable.rfind("ASAN_OPTIONS=", 0) == 0) {
            sanitizer = variable + ":detect_leaks=0";
            continue;
        }
        environment.push_back(*e);
    }
    environment.push_back(sanitizer.data());
    environment.push_back(const_cast<char*>(roleVariable.c_str()));
    char videoDriver[] = "SDL_VIDEODRIVER=x11";
    environment.push_back(videoDriver);
    environment.push_back(nullptr);
    std::vector<std::string> words = {"xvfb-run",
                                      "-a",
                                      "-s",
                                      "-screen 0 800x600x24 -wr",
                                      "/proc/self/exe",
                                      "--gtest_filter=SdlDesktop.Role"};
    // xvfb-run runs the program by name: give it this program's real path.
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    words[4] = self;
    std::vector<char*> arguments;
    for (std::string& w : words)
        arguments.push_back(w.data());
    arguments.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawnp(&child, "xvfb-run", nullptr, nullptr, arguments.data(), environment.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    std::ifstream in(shot, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::image::Picture picture;
    ASSERT_TRUE(platform::image::DecodePicture(bytes.data(), bytes.size(), picture));
    ASSERT_EQ(picture.info.width, 800u);
    auto at = [&](int x, int y) { return picture.pixels[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF; };
    EXPECT_EQ(at(150, 150), 0xDC1414u); // inside the region: the window's red
    EXPECT_EQ(at(250, 150), 0xFFFFFFu); // the window's right half is outside its region: the white desktop
    EXPECT_EQ(at(50, 50), 0xFFFFFFu);
}

} // namespace
