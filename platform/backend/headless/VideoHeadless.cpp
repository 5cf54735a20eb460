// The headless window system.
#include "backend/headless/VideoHeadless.h"

#include <chrono>
#include <cstring>

namespace platform::video {

// Reads under mMutex, the lock that SetDisplay, Inject and WaitEvent also take, so tests may
// change the display from another thread.
DisplayMode HeadlessVideo::Display() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mDisplay;
}

void HeadlessVideo::SetDisplay(const DisplayMode& mode)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mDisplay = mode;
}

// Only records the request: topmost is ignored and the caller owns the returned window.
std::unique_ptr<NativeWindow> HeadlessVideo::OpenWindow(HWND window, const std::string& title,
                                                        const RECT& clientOnScreen, bool popup, bool)
{
    auto native = std::make_unique<HeadlessWindow>();
    native->window = window;
    native->title = title;
    native->bounds = clientOnScreen;
    native->popup = popup;
    return native;
}

void HeadlessVideo::SetVisible(NativeWindow& window, bool visible)
{
    // The static_cast relies on every NativeWindow passed here having come from this backend's
    // OpenWindow.
    static_cast<HeadlessWindow&>(window).visible = visible;
}

void HeadlessVideo::SetBounds(NativeWindow& window, const RECT& clientOnScreen)
{
    static_cast<HeadlessWindow&>(window).bounds = clientOnScreen;
}

void HeadlessVideo::SetTitle(NativeWindow& window, const std::string& title)
{
    static_cast<HeadlessWindow&>(window).title = title;
}

void HeadlessVideo::SetShape(NativeWindow& window, const RECT* rects, size_t count)
{
    auto& native = static_cast<HeadlessWindow&>(window);
    // A null pointer with count 0 leaves shape empty, meaning rectangular.
    native.shape.assign(rects, rects + count);
}

void HeadlessVideo::SetFullscreen(NativeWindow& window, bool fullscreen)
{
    static_cast<HeadlessWindow&>(window).fullscreen = fullscreen;
}

// scaleToFit is ignored: the frame is stored at its own size, packed with width as its row length.
void HeadlessVideo::Present(NativeWindow& window, const FrameView& frame, bool, const RECT& caret)
{
    auto& native = static_cast<HeadlessWindow&>(window);
    native.frameWidth = frame.width;
    native.frameHeight = frame.height;
    native.frame.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
    // Copies row by row because the source stride may be larger than the width.
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(native.frame.data() + static_cast<size_t>(y) * frame.width,
                    frame.pixels + y * frame.stride, static_cast<size_t>(frame.width) * 4);
    // The caret shows inverted, as Windows draws it.
    for (int y = caret.top; y < caret.bottom; ++y)
        for (int x = caret.left; x < caret.right; ++x)
            if (x >= 0 && y >= 0 && x < frame.width && y < frame.height)
                native.frame[static_cast<size_t>(y) * frame.width + x] ^= 0xFFFFFF;
    // Tests compare this count to see whether a new picture arrived.
    ++native.presents;
}

bool HeadlessVideo::WaitEvent(InputEvent& event, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mMutex);
    // Sleeps only when nothing is queued, the timeout is positive and no Wake is pending; the
    // predicate stops a spurious wakeup from ending the wait early.
    if (mEvents.empty() && timeoutMs > 0 && !mWoken)
        mWakeup.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [this] { return !mEvents.empty() || mWoken; });
    // Clearing here means one Wake ends one wait, including a Wake that came before this call; a
    // queued event is still returned after a wake.
    mWoken = false;
    if (mEvents.empty()) return false;
    event = mEvents.front();
    mEvents.pop_front();
    return true;
}

void HeadlessVideo::Wake()
{
    {
        // The flag is set under the lock before notifying, so a waiter checking its predicate
        // cannot miss it.
        std::lock_guard<std::mutex> lock(mMutex);
        mWoken = true;
    }
    mWakeup.notify_all();
}

void HeadlessVideo::Inject(const InputEvent& event)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEvents.push_back(event);
        // The pointer is where the last injected mouse event put it, as a real one would be.
        if (event.type == InputEvent::Type::MouseMove || event.type == InputEvent::Type::ButtonDown ||
            event.type == InputEvent::Type::ButtonUp)
            mCursor = POINT{event.x, event.y};
    }
    // Notified after the lock is released, so the woken waiter can take the lock at once.
    mWakeup.notify_all();
}

bool HeadlessVideo::HasPendingInput()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return !mEvents.empty();
}

std::unique_ptr<VideoBackend> OpenHeadlessVideo()
{
    return std::make_unique<HeadlessVideo>();
}

HeadlessVideo* ActiveHeadless()
{
    // Null when the active backend is the desktop one; calling Video() opens a backend if none is
    // open yet.
    return dynamic_cast<HeadlessVideo*>(&Video());
}

} // namespace platform::video
