// MessageBoxA: a desktop message box, or a recorded one that tests answer.
#include <deque>
#include <mutex>

#include "user/Dialogs.h"
#include "user/WindowManager.h"
#include "win32_kernel.h"

namespace platform::user {
namespace {

// The record keeps only the newest 100 requests; MessageBoxA drops the oldest once there are more.
constexpr size_t kKept = 100;

struct Boxes {
    // Guards both recorded and handler.
    std::mutex lock;
    std::deque<MessageBoxRequest> recorded;
    std::function<int(const MessageBoxRequest&)> handler;
};

Boxes& TheBoxes()
{
    static auto* boxes = new Boxes;
    return *boxes;
}

// Converts through UTF-16 from the active code page. An empty string comes back when a conversion
// fails. The counts include the terminating null, so "abc" gives 4 and is cut back to 3.
std::string Utf8(const std::string& cp1252)
{
    const int wideCount = MultiByteToWideChar(CP_ACP, 0, cp1252.c_str(), -1, nullptr, 0);
    if (wideCount <= 0) return {};
    std::wstring wide(static_cast<size_t>(wideCount), L'\0');
    MultiByteToWideChar(CP_ACP, 0, cp1252.c_str(), -1, wide.data(), wideCount);
    const int count = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (count <= 0) return {};
    std::string out(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, out.data(), count, nullptr, nullptr);
    out.resize(static_cast<size_t>(count - 1));
    return out;
}

// The first button of each layout: what Enter chooses.
int FirstButton(UINT type)
{
    // The low four bits choose the layout, so MB_YESNO answers IDYES.
    switch (type & 0xF) {
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO:
        return IDYES;
    case MB_RETRYCANCEL:
        return IDRETRY;
    default:
        return IDOK;
    }
}

} // namespace

void SetMessageBoxHandler(std::function<int(const MessageBoxRequest&)> handler)
{
    Boxes& boxes = TheBoxes();
    std::lock_guard<std::mutex> guard(boxes.lock);
    boxes.handler = std::move(handler);
}

// Drains the record: requests come back in the order they were made, and the record is left empty.
std::vector<MessageBoxRequest> TakeMessageBoxes()
{
    Boxes& boxes = TheBoxes();
    std::lock_guard<std::mutex> guard(boxes.lock);
    std::vector<MessageBoxRequest> out(boxes.recorded.begin(), boxes.recorded.end());
    boxes.recorded.clear();
    return out;
}

} // namespace platform::user

using namespace platform;
using namespace platform::user;

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    MessageBoxRequest request{owner, text ? text : "", caption ? caption : "Error", type};
    std::function<int(const MessageBoxRequest&)> handler;
    {
        Boxes& boxes = TheBoxes();
        std::lock_guard<std::mutex> guard(boxes.lock);
        // Every box is recorded, whether or not a handler answers it.
        boxes.recorded.push_back(request);
        if (boxes.recorded.size() > kKept) boxes.recorded.pop_front();
        // The handler is copied under the lock and called after it is released, so the handler may
        // itself call SetMessageBoxHandler or MessageBoxA.
        handler = boxes.handler;
    }
    if (handler) return handler(request);
    // An unknown or null owner gives a box with no native parent.
    Window* ownerWindow = TopLevelOf(FindLocal(owner));
    video::NativeWindow* native = ownerWindow ? ownerWindow->native.get() : nullptr;
    const int answer = Backend().ShowMessageBox(native, Utf8(request.text), Utf8(request.caption), type);
    // A zero answer from the backend counts as Enter, the first button.
    return answer ? answer : FirstButton(type);
}

BOOL WINAPI MessageBeep(UINT)
{
    return TRUE;
}
