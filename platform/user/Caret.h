#pragma once
// The caret: one per process, owned by one window, shown over the window's pixels (not drawn into them) when
// its hide count is zero. It does not blink, so that what a test reads does not depend on the time.
#include "user/WindowManager.h"

namespace platform::user {

struct CaretState {
    HWND owner = nullptr;
    int width = 0;
    int height = 0;
    POINT position{0, 0};
    int hideCount = 1; // a new caret is hidden
    bool changed = false;
};

CaretState& Caret();
// The caret's rectangle in the top-level window's client coordinates when it shows in that window; else
// empty.
void CaretRectIn(const Window& topLevel, RECT& rect);
// Whether the caret moved, appeared or vanished since the last call.
bool CaretTakeChanged();

} // namespace platform::user
