// The launcher's start and its main page, headless, on the demo data set:
//   - from process start (fork and exec of this program in its child mode) to the main page painted and the
//     launcher waiting for input, through the program's own start-up (resource library, texts, archive,
//     sound, the frame, the splash, every page and the level list with its preview pictures); median of runs;
//   - a full repaint of the main page (the page and all its controls invalidated, then painted), median.
//
//   bench_launcher [DATA_DIR]     DATA_DIR holds Quelvar.dll and Quelvar.cfs (default: the build's content)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "launcher/BaseWindow.h"
#include "launcher/MainWindow.h"
#include "platform_testing.h"
#include "startup/StartUp.h"

namespace {

namespace pt = platform::testing;
using Clock = std::chrono::steady_clock;

constexpr int STARTS = 9;
constexpr int REPAINTS = 200;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The child: the program's start-up until the main page waits for input, then the repaints; prints the
// start time in ms and, when asked, the repaint median in µs.
int Child(int64_t startedNs, bool repaint)
{
    pt::UseHeadlessDisplay();
    bool measured = false;
    pt::SetIdleHook([&] {
        if (measured) return;
        CMainWindow* main = gFrame ? gFrame->GetMainPage() : nullptr;
        if (!main || !IsWindowVisible(main->GetHandle())) return;
        measured = true;
        std::printf("%.3f\n", (NowNs() - startedNs) / 1e6);
        if (repaint) {
            std::vector<double> times;
            for (int i = 0; i < REPAINTS; ++i) {
                const auto t0 = Clock::now();
                RedrawWindow(main->GetHandle(), nullptr, nullptr,
                             RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
                pt::RunUntilIdle();
                times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            }
            std::printf("%.1f\n", Median(times));
        }
        std::fflush(stdout);
        gFrame->Quit();
    });
    char line[] = "";
    return WinMain(GetModuleHandleA(nullptr), nullptr, line, SW_SHOWNORMAL);
}

// Runs the child once; returns its lines.
std::vector<double> RunChild(const char* self, bool repaint)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const std::string started = std::to_string(NowNs());
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        execl(self, self, "--child", started.c_str(), repaint ? "repaint" : "start",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::vector<double> values;
    for (size_t at = 0; at < out.size();) {
        char* end = nullptr;
        const double v = std::strtod(out.c_str() + at, &end);
        if (end == out.c_str() + at) break;
        values.push_back(v);
        at = static_cast<size_t>(end - out.c_str());
    }
    return values;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return Child(std::strtoll(argv[2], nullptr, 10), std::strcmp(argv[3], "repaint") == 0);

    const std::string data = argc > 1 ? argv[1] : QV_CONTENT_DIR;
    if (!std::filesystem::exists(data + "/Quelvar.cfs") || !std::filesystem::exists(data + "/Quelvar.dll")) {
        std::printf("launcher start: skipped (no data set in %s)\n", data.c_str());
        return 0;
    }
    // A fresh folder with the data, as the player's folder; no player files, so every start is a first start.
    char folder[] = "/tmp/quelvar-bench-XXXXXX";
    if (!mkdtemp(folder)) return 0;
    for (const char* name : {"Quelvar.dll", "Quelvar.cfs"})
        std::filesystem::copy_file(data + "/" + name, std::string(folder) + "/" + name);
    std::filesystem::current_path(folder);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);

    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    self[length > 0 ? length : 0] = 0;
    RunChild(self, false); // a first run warms the file cache
    std::vector<double> starts;
    for (int i = 0; i < STARTS; ++i) {
        for (const char* name : {"options.ini", "users.ini", "status.dat", "highscores.dat"})
            std::remove(name);
        const std::vector<double> v = RunChild(self, false);
        if (!v.empty()) starts.push_back(v[0]);
    }
    const std::vector<double> repaint = RunChild(self, true);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    if (starts.empty() || repaint.size() < 2) {
        std::printf("launcher start: failed\n");
        return 0;
    }
    std::printf("process start to main page waiting: %.1f ms\n", Median(starts));
    std::printf("main page full repaint: %.0f us\n", repaint[1]);
    return 0;
}
