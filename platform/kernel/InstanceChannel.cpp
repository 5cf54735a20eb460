// The single-instance channel over the named mutex's socket. One request and one answer per connection,
// each framed as a 4-byte little-endian length followed by that many bytes.
#include "kernel/InstanceChannel.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <unistd.h>

#include "kernel/NamedMutex.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Both directions refuse larger frames. The receiver checks the length before allocating, so a bad
// header cannot force a huge allocation.
constexpr uint32_t MAX_MESSAGE = 1u << 20;
// How long the listener waits for a connected client to send its request or take the answer, so a client
// that hangs cannot stop the channel.
constexpr int SERVER_IO_TIMEOUT_MS = 2000;

// Guards the handler slot. The slot is allocated once and never freed, so requests served during
// static destruction still find it.
std::mutex gHandlerLock;
InstanceRequestHandler& Handler()
{
    static auto* handler = new InstanceRequestHandler;
    return *handler;
}

// Rounds down to whole milliseconds. A deadline under 1 ms away counts as 0, which makes Transfer
// give up instead of polling.
int RemainingMs(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Moves exactly n bytes through a non-blocking socket before the deadline.
bool Transfer(int fd, char* data, size_t n, bool sending, Clock::time_point deadline)
{
    // Each pass moves what it can, then waits for readiness up to the remaining time. EINTR and
    // EAGAIN also lead to a poll, so a signal costs at most one wait. MSG_NOSIGNAL turns a closed
    // peer into an error instead of SIGPIPE.
    size_t done = 0;
    while (done < n) {
        ssize_t r =
            sending ? send(fd, data + done, n - done, MSG_NOSIGNAL) : recv(fd, data + done, n - done, 0);
        if (r > 0) {
            done += static_cast<size_t>(r);
            continue;
        }
        if (r == 0 && !sending) return false; // the other side closed early
        if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        pollfd p{fd, static_cast<short>(sending ? POLLOUT : POLLIN), 0};
        int wait = RemainingMs(deadline);
        if (wait == 0 || poll(&p, 1, wait) <= 0) return false;
    }
    return true;
}

bool SendMessage(int fd, const std::string& text, Clock::time_point deadline)
{
    if (text.size() > MAX_MESSAGE) return false;
    const auto n = static_cast<uint32_t>(text.size());
    // Example: a 300-byte message (0x12C) gets the header bytes 0x2C, 0x01, 0x00, 0x00.
    char header[4] = {static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                      static_cast<char>(n >> 24)};
    // Header and body go out in one buffer, under one deadline.
    std::string frame(header, 4);
    frame += text;
    return Transfer(fd, frame.data(), frame.size(), true, deadline);
}

std::optional<std::string> ReceiveMessage(int fd, Clock::time_point deadline)
{
    unsigned char header[4];
    // The deadline covers both the header and the body, so a slow sender cannot stretch the wait
    // by splitting them.
    if (!Transfer(fd, reinterpret_cast<char*>(header), 4, false, deadline)) return std::nullopt;
    const uint32_t n = uint32_t{header[0]} | uint32_t{header[1]} << 8 | uint32_t{header[2]} << 16 |
                       uint32_t{header[3]} << 24;
    if (n > MAX_MESSAGE) return std::nullopt;
    std::string text(n, '\0');
    if (!Transfer(fd, text.data(), n, false, deadline)) return std::nullopt;
    return text;
}

void AnswerOne(int client)
{
    // The request must arrive within the server timeout. A client that connects and sends nothing
    // releases the listener when that timeout expires.
    auto request = ReceiveMessage(client, Clock::now() + std::chrono::milliseconds(SERVER_IO_TIMEOUT_MS));
    if (!request) return;
    InstanceRequestHandler handler;
    {
        // The handler is copied out under the lock and then called without it. This lets another
        // thread replace the handler meanwhile, and lets the handler itself call
        // SetInstanceRequestHandler without deadlocking.
        std::lock_guard<std::mutex> guard(gHandlerLock);
        handler = Handler();
    }
    if (!handler) return;
    std::string answer;
    try {
        answer = handler(*request);
    } catch (...) {
        return; // the requester sees no answer
    }
    // A failed send is ignored, because the connection is closed right after either way.
    SendMessage(client, answer, Clock::now() + std::chrono::milliseconds(SERVER_IO_TIMEOUT_MS));
}

} // namespace

void SetInstanceRequestHandler(InstanceRequestHandler handler)
{
    std::lock_guard<std::mutex> guard(gHandlerLock);
    // Replaces the function under the same lock that AnswerOne copies it under.
    Handler() = std::move(handler);
}

std::optional<std::string> SendInstanceRequest(const char* mutexName, const std::string& request,
                                               int timeoutMs)
{
    if (!mutexName) return std::nullopt;
    // A non-positive timeout sets the deadline to now. The exchange then succeeds only if no step
    // has to wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return std::nullopt;
    sockaddr_un address;
    socklen_t length = kernel::MutexSocketAddress(mutexName, address);
    std::optional<std::string> answer;
    // Only a connect that succeeds at once is used. Any other result, for example no listener on
    // the name, leaves the answer empty. One deadline covers both the send and the receive.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && SendMessage(fd, request, deadline))
        answer = ReceiveMessage(fd, deadline);
    close(fd);
    return answer;
}

namespace kernel {

socklen_t MutexSocketAddress(const std::string& name, sockaddr_un& address)
{
    // Zeroing the structure also leaves sun_path[0] at 0, which puts the name in the abstract
    // namespace instead of the file system.
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The user id in the prefix keeps different users' mutexes with the same name apart.
    std::string id = "quelvar-mutex/" + std::to_string(getuid()) + "/";
    const size_t room = sizeof address.sun_path - 1 - id.size(); // the leading zero makes the name abstract
    if (name.size() <= room) {
        id += name;
    } else {
        // A name too long for a socket address is replaced by its 64-bit FNV-1a digest.
        uint64_t h = 1469598103934665603ull;
        // These are the FNV-1a 64-bit offset basis and prime. Equal long names give equal digests,
        // so both sides compute the same address.
        for (unsigned char c : name)
            h = (h ^ c) * 1099511628211ull;
        char digest[24];
        std::snprintf(digest, sizeof digest, "#%016llx", static_cast<unsigned long long>(h));
        id += digest;
    }
    std::memcpy(address.sun_path + 1, id.data(), id.size());
    // An abstract name is matched by its exact length, so the length counts the leading zero and
    // the id but no terminating zero.
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + id.size());
}

void ServeInstanceRequests(int listenFd, int stopFd)
{
    while (true) {
        // The stop descriptor is watched beside the listener so that closing or signalling it
        // wakes a poll with no timeout.
        pollfd watch[2] = {{listenFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (poll(watch, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Any event on the stop descriptor, including a hang-up, ends the loop, even when a client
        // is waiting.
        if (watch[1].revents) return;
        if (!(watch[0].revents & POLLIN)) continue;
        int client = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) continue;
        // Clients are answered one at a time. A stalled client holds the loop for at most the
        // server timeout in each direction.
        AnswerOne(client);
        close(client);
    }
}

} // namespace kernel
} // namespace platform
