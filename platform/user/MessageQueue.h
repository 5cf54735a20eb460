#pragma once
// The process's one message queue: posted messages (safe from any thread), raw input (Input.h), paint and
// timer generation, and tasks that other threads hand to the user-interface thread.
#include <functional>

#include "user/WindowManager.h"

namespace platform::user {

// Drops the posted messages and timers of a window that is being destroyed.
void ForgetWindowMessages(HWND window);

// A message was handed out or a frame shown: the next empty peek does not rest (see RestBriefly).
void NoteActivity();

// Records the time and pointer position of a message handed out (GetMessageTime, GetMessagePos).
void NoteMessage(const MSG& message);

// Runs task on the user-interface thread inside its next message retrieval. Safe from any thread.
void RunOnUiThread(std::function<void()> task);
bool OnUiThread();
// Ends a wait for messages early. Safe from any thread.
void WakeUiThread();

// Called instead of waiting when GetMessageA (or a modal loop) finds nothing to do; tests use it to advance
// the manual clock or inject input. Empty: wait for real.
void SetIdleHook(std::function<void()> hook);

// Whether a posted message, input, a window to paint or a due timer is waiting.
bool AnythingPending();

// A window of another process, found through the single-instance channel (RemoteWindows.cpp).
HWND FindRemoteWindow(LPCSTR className, LPCSTR title);
// Acts on such a window: "show" (with a show command), "foreground", "top". False when it did not happen.
bool RemoteWindowRequest(Window& window, const char* operation, int argument);
// Starts answering other processes' window requests (once).
void StartRemoteWindowService();

} // namespace platform::user
