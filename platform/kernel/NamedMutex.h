#pragma once
// Internals shared by the named mutex (Mutex.cpp) and the instance channel (InstanceChannel.cpp).
#include <string>
#include <sys/socket.h>
#include <sys/un.h>

namespace platform::kernel {

// The abstract Unix socket address that stands for a mutex name: per user (the uid is part of it), so two
// users' programs do not see each other's instances, as with Windows' per-session names.
// Returns the length to pass to bind/connect.
socklen_t MutexSocketAddress(const std::string& name, sockaddr_un& address);

// Serves the instance channel on a listening socket until stopFd becomes readable.
void ServeInstanceRequests(int listenFd, int stopFd);

} // namespace platform::kernel
