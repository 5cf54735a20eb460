// Windows of other processes. Every process with a named mutex listens on the single-instance channel of
// that name; FindWindowA asks each such process of this user for a window by class and title when none of
// this process matches, and the handle it gets back stands for that window: ShowWindow, SetForegroundWindow
// and BringWindowToTop on it are carried out by the process that owns it.
//
// Requests are lines: "quelvar-window", the asking process's id, the operation and its arguments. The answer
// is "1" (or a window number for "find") or "0".
#include <cstdlib>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <strings.h>

#include "kernel/InstanceChannel.h"
#include "kernel/NamedMutex.h"
#include "user/MessageQueue.h"
#include "user/WindowManager.h"

namespace platform::user {
namespace {

constexpr const char* kMagic = "quelvar-window";
constexpr int kTimeoutMs = 2000;
constexpr const char* kNoName = "\x01";

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The mutex names other processes of this user hold: their channels. Abstract socket names are listed in
// /proc/net/unix with "@" for the leading zero byte.
std::vector<std::string> OtherChannels()
{
    sockaddr_un address;
    const socklen_t length = kernel::MutexSocketAddress("", address);
    const std::string prefix =
        "@" + std::string(address.sun_path + 1, length - offsetof(sockaddr_un, sun_path) - 1);
    std::set<std::string> names;
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line); // the header
    while (std::getline(table, line)) {
        const size_t at = line.find(prefix);
        if (at == std::string::npos) continue;
        const std::string name = line.substr(at + prefix.size());
        // Names too long for a socket address are stored as a digest, which cannot be asked for by name.
        if (name.empty() || name[0] == '#') continue;
        names.insert(name);
    }
    return {names.begin(), names.end()};
}

std::string Ask(const std::string& channel, const std::string& operation, const std::string& arguments)
{
    std::ostringstream request;
    request << kMagic << '\n' << getpid() << '\n' << operation << '\n' << arguments;
    std::optional<std::string> answer = SendInstanceRequest(channel.c_str(), request.str(), kTimeoutMs);
    return answer ? *answer : std::string();
}

// Carried out on the user-interface thread.
std::string Answer(const std::vector<std::string>& lines)
{
    const std::string& operation = lines[2];
    if (operation == "find" && lines.size() >= 5) {
        const char* className = lines[3] == kNoName ? nullptr : lines[3].c_str();
        const char* title = lines[4] == kNoName ? nullptr : lines[4].c_str();
        for (HWND handle : TopLevelWindows()) {
            Window* w = FindLocal(handle);
            if (!w || w->destroying) continue;
            if (className && strcasecmp(w->windowClass->name.c_str(), className) != 0) continue;
            if (title && w->title != title) continue;
            return std::to_string(reinterpret_cast<uintptr_t>(handle));
        }
        return "0";
    }
    if (lines.size() < 4) return "0";
    const auto handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(lines[3])));
    if (!FindLocal(handle)) return "0";
    if (operation == "show" && lines.size() >= 5) {
        ShowWindow(handle, std::stoi(lines[4]));
        return "1";
    }
    if (operation == "foreground") return SetForegroundWindow(handle) ? "1" : "0";
    if (operation == "top") return BringWindowToTop(handle) ? "1" : "0";
    return "0";
}

// Runs on the kernel's listener thread: hands the work to the user-interface thread and waits for it.
std::string Handle(const std::string& request)
{
    const std::vector<std::string> lines = Lines(request);
    if (lines.size() < 3 || lines[0] != kMagic) return "0";
    // A process does not answer itself (its own windows were searched before asking).
    if (lines[1] == std::to_string(getpid())) return "0";
    auto promise = std::make_shared<std::promise<std::string>>();
    std::future<std::string> result = promise->get_future();
    RunOnUiThread([promise, lines] {
        try {
            promise->set_value(Answer(lines));
        } catch (...) {
            promise->set_value("0");
        }
    });
    if (result.wait_for(std::chrono::milliseconds(kTimeoutMs)) != std::future_status::ready) return "0";
    return result.get();
}

} // namespace

void StartRemoteWindowService()
{
    SetInstanceRequestHandler(Handle);
}

HWND FindRemoteWindow(LPCSTR className, LPCSTR title)
{
    std::ostringstream arguments;
    arguments << (className ? className : kNoName) << '\n' << (title ? title : kNoName);
    for (const std::string& channel : OtherChannels()) {
        const std::string answer = Ask(channel, "find", arguments.str());
        // Any process may listen under the prefix: an answer that is not a window number is no window.
        char* end = nullptr;
        const unsigned long long remote = std::strtoull(answer.c_str(), &end, 10);
        if (answer.empty() || *end != '\0' || remote == 0) continue;
        auto proxy = std::make_unique<Window>();
        proxy->remote = true;
        proxy->remoteChannel = channel;
        proxy->remoteHandle = remote;
        proxy->title = title ? title : "";
        return AddWindow(std::move(proxy));
    }
    return nullptr;
}

bool RemoteWindowRequest(Window& window, const char* operation, int argument)
{
    std::ostringstream arguments;
    arguments << window.remoteHandle << '\n' << argument;
    return Ask(window.remoteChannel, operation, arguments.str()) == "1";
}

} // namespace platform::user
