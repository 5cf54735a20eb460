#pragma once
// Input: the backend's events become raw input, and raw input becomes mouse and keyboard messages when the
// queue hands them out (the window under the pointer, capture and focus are those of that moment, as on
// Windows). Key and button states, double clicks, the text that comes with a key, and the modal move of a
// window by the mouse live here.
#include "user/WindowManager.h"

namespace platform::user {

// Takes every event the backend has without waiting.
void PumpBackend();
// Waits up to timeoutMs for one backend event and takes it (and any that follow). False when none came.
bool WaitForBackend(int timeoutMs);
bool HasRawInput();
// The next input message that matches the filter, made now; false when the next input is for another window
// or there is none. Without remove the input stays queued.
bool TakeInputMessage(MSG& message, HWND filter, UINT filterMin, UINT filterMax, bool remove);
// Posts WM_CHAR for the text typed with a WM_KEYDOWN (or for Backspace, Tab, Enter and Escape).
bool TranslateKey(const MSG& message);
// A mouse move to the pointer's place, as SetCursorPos and window changes under the pointer produce.
void QueueMouseMove(POINT screen);
// The pointer's last known screen position.
POINT CursorPosition();

} // namespace platform::user
