// Windows of another process: a second instance finds the first one's window through the single-instance
// channel and brings it back, restored, to the front. The first instance is this test program started again
// in the role of the host (QV_REMOTE_WINDOW_HOST names its mutex).
#include "WindowTestSupport.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "support/TempDir.h"

extern char** environ;

namespace windows_test {
namespace {

constexpr const char* kHostVariable = "QV_REMOTE_WINDOW_HOST";

class RemoteWindows : public WindowTest {};

// The first instance: owns the mutex, shows a minimised window and waits until another process has restored
// it and brought it to the front.
TEST_F(RemoteWindows, HostRole)
{
    const char* mutexName = std::getenv(kHostVariable);
    if (!mutexName) GTEST_SKIP() << "run by RemoteWindows.SecondInstanceBringsTheFirstToTheFront";
    platform::testing::UseManualClock(false);
    HANDLE mutex = CreateMutexA(nullptr, TRUE, mutexName);
    ASSERT_EQ(GetLastError(), ERROR_SUCCESS);
    HWND window = TopLevel(10, 10, 100, 80, WS_POPUP | WS_VISIBLE, "Remote Title");
    ShowWindow(window, SW_MINIMIZE);
    platform::testing::RunUntilIdle();
    std::ofstream(std::string(std::getenv("QV_REMOTE_WINDOW_READY"))) << "ready";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool restored = false;
    while (!restored && std::chrono::steady_clock::now() < deadline) {
        platform::testing::RunUntilIdle();
        restored = !IsIconic(window) && IsWindowVisible(window) && GetForegroundWindow() == window;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Answer whatever else is still on its way, then leave.
    for (int i = 0; i < 50; ++i) {
        platform::testing::RunUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    CloseHandle(mutex);
    EXPECT_TRUE(restored);
}

TEST_F(RemoteWindows, SecondInstanceBringsTheFirstToTheFront)
{
    if (std::getenv(kHostVariable)) GTEST_SKIP();
    TempDir dir;
    const std::string mutexName = "QuelvarRemoteWindowTest" + std::to_string(getpid());
    const std::string ready = (dir.Path() / "ready").string();
    const std::string hostVariable = std::string(kHostVariable) + "=" + mutexName;
    const std::string readyVariable = "QV_REMOTE_WINDOW_READY=" + ready;
    std::vector<char*> environment;
    for (char** e = environ; *e; ++e)
        environment.push_back(*e);
    environment.push_back(const_cast<char*>(hostVariable.c_str()));
    environment.push_back(const_cast<char*>(readyVariable.c_str()));
    environment.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char filter[] = "--gtest_filter=RemoteWindows.HostRole";
    char* arguments[] = {self, filter, nullptr};
    pid_t host = 0;
    ASSERT_EQ(posix_spawn(&host, "/proc/self/exe", nullptr, nullptr, arguments, environment.data()), 0);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(ready));

    HANDLE mutex = CreateMutexA(nullptr, TRUE, mutexName.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(FindWindowA("Recording", "No Such Title"), nullptr);
    HWND found = FindWindowA("Recording", "Remote Title");
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(IsWindow(found));
    EXPECT_TRUE(SetForegroundWindow(found));
    EXPECT_TRUE(BringWindowToTop(found));
    EXPECT_TRUE(ShowWindow(found, SW_RESTORE)); // it was visible, though minimised
    CloseHandle(mutex);

    int status = 0;
    ASSERT_EQ(waitpid(host, &status, 0), host);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the first instance was not restored and brought to the front";
}

} // namespace
} // namespace windows_test
