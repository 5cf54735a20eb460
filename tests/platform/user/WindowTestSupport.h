#pragma once
// A headless window system on a manual clock, and windows that record the messages they receive.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform_testing.h"
#include "win32.h"

namespace windows_test {

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Every message any recording window receives, in order.
inline std::vector<Received>& Log()
{
    static std::vector<Received> log;
    return log;
}

// Optional per-message behaviour of recording windows; return true when handled (result in *result).
inline std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>& Behaviour()
{
    static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> behaviour;
    return behaviour;
}

inline LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Log().push_back(Received{window, message, wParam, lParam});
    LRESULT result = 0;
    if (Behaviour() && Behaviour()(window, message, wParam, lParam, &result)) return result;
    return DefWindowProcA(window, message, wParam, lParam);
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        platform::testing::UseHeadlessDisplay(1024, 768, 32, 60);
        platform::testing::UseManualClock(true);
        static bool registered = false;
        if (!registered) {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
            wc.lpfnWndProc = RecordingProc;
            wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            wc.lpszClassName = "Recording";
            registered = RegisterClassExA(&wc) != 0;
        }
        Log().clear();
        Behaviour() = nullptr;
    }
    void TearDown() override
    {
        Behaviour() = nullptr;
        platform::testing::ResetWindows();
        Log().clear();
    }

    static HWND TopLevel(int x, int y, int width, int height,
                         DWORD style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, const char* title = "top")
    {
        return CreateWindowExA(0, "Recording", title, style, x, y, width, height, nullptr, nullptr, nullptr,
                               nullptr);
    }
    static HWND Child(HWND parent, int x, int y, int width, int height, DWORD style = WS_CHILD | WS_VISIBLE,
                      int id = 0)
    {
        return CreateWindowExA(0, "Recording", "child", style, x, y, width, height, parent,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    }
    // The messages received since the log was last cleared, only those of the given numbers.
    static std::vector<Received> Only(std::initializer_list<UINT> messages)
    {
        std::vector<Received> out;
        for (const Received& r : Log())
            for (UINT m : messages)
                if (r.message == m) out.push_back(r);
        return out;
    }
};

} // namespace windows_test
