#pragma once
// The headless window system: windows exist only in memory, input comes from the test-control API, and the
// display is whatever a test says it is (1024 x 768, 32 bits, 60 Hz unless told otherwise).
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "backend/VideoBackend.h"

namespace platform::video {

class HeadlessWindow final : public NativeWindow {
  public:
    HWND window = nullptr;
    std::string title;
    RECT bounds{};
    bool visible = false;
    bool fullscreen = false;
    bool popup = false;
    std::vector<RECT> shape;
    // The last picture shown, as the desktop would show it (caret included), and how many were shown.
    std::vector<uint32_t> frame;
    int frameWidth = 0;
    int frameHeight = 0;
    int presents = 0;
};

class HeadlessVideo final : public VideoBackend {
  public:
    const char* Name() const override { return "headless"; }
    bool IsHeadless() const override { return true; }
    DisplayMode Display() const override;

    std::unique_ptr<NativeWindow> OpenWindow(HWND window, const std::string& title,
                                             const RECT& clientOnScreen, bool popup, bool topmost) override;
    void SetVisible(NativeWindow& window, bool visible) override;
    void SetBounds(NativeWindow& window, const RECT& clientOnScreen) override;
    void SetTitle(NativeWindow& window, const std::string& title) override;
    void SetShape(NativeWindow& window, const RECT* rects, size_t count) override;
    void Raise(NativeWindow&) override {}
    void SetDecorated(NativeWindow& window, bool decorated) override
    {
        static_cast<HeadlessWindow&>(window).popup = !decorated;
    }
    void SetFullscreen(NativeWindow& window, bool fullscreen) override;
    void Present(NativeWindow& window, const FrameView& frame, bool scaleToFit, const RECT& caret) override;

    int ShowMessageBox(NativeWindow*, const std::string&, const std::string&, UINT) override { return 0; }

    bool WaitEvent(InputEvent& event, int timeoutMs) override;
    void Wake() override;

    void SetCursorVisible(bool visible) override { mCursorVisible = visible; }
    void SetCursorShape(const char* name) override { mCursorShape = name ? name : ""; }
    void SetCursorImage(const uint32_t*, int width, int height, int hotX, int hotY) override
    {
        mCursorShape = "custom " + std::to_string(width) + "x" + std::to_string(height) + " at " +
                       std::to_string(hotX) + "," + std::to_string(hotY);
    }
    void ConfineCursor(NativeWindow* window) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mConfinedTo = window ? static_cast<HeadlessWindow*>(window)->window : nullptr;
    }
    // The window the pointer is kept in (tests), null when free.
    HWND ConfinedTo()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mConfinedTo;
    }
    void WarpCursor(int x, int y) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mCursor = POINT{x, y};
    }
    bool QueryCursor(POINT& point) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        point = mCursor;
        return true;
    }

    // Test control.
    void SetDisplay(const DisplayMode& mode);
    // Safe from any thread.
    void Inject(const InputEvent& event);
    bool HasPendingInput();
    bool CursorVisible() const { return mCursorVisible; }
    const std::string& CursorShape() const { return mCursorShape; }

  private:
    mutable std::mutex mMutex;
    std::condition_variable mWakeup;
    std::deque<InputEvent> mEvents;
    bool mWoken = false;
    DisplayMode mDisplay;
    POINT mCursor{0, 0};
    HWND mConfinedTo = nullptr;
    bool mCursorVisible = true;
    std::string mCursorShape = "arrow";
};

// The active backend when it is the headless one, else null.
HeadlessVideo* ActiveHeadless();

} // namespace platform::video
