#pragma once
// The single-instance channel. The process that owns a named mutex (the first instance) listens on the
// mutex's socket; a second instance, which finds the mutex already existing, sends it one request and gets
// one answer, for example "bring your window to the front".
//
// The handler runs on the kernel's listener thread, not on the user-interface thread: the user layer must
// hand the work to its UI thread (post a message to its queue and wait for the result) and must not touch
// windows from the handler directly.
#include <functional>
#include <optional>
#include <string>

namespace platform {

using InstanceRequestHandler = std::function<std::string(const std::string& request)>;

// Sets the handler for requests that reach any named mutex this process owns (an empty function removes
// it; requests are then closed without an answer). Safe to call from any thread.
void SetInstanceRequestHandler(InstanceRequestHandler handler);

// Sends a request to the process that owns the named mutex and waits up to timeoutMs for its answer.
// No value when no process owns the name, the owner has no handler, or the answer does not come in time.
std::optional<std::string> SendInstanceRequest(const char* mutexName, const std::string& request,
                                               int timeoutMs);

} // namespace platform
