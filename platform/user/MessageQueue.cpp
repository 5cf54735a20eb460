// Message retrieval in Windows' order: posted messages, then WM_QUIT once nothing is posted, then input, then
// WM_PAINT for a window with an invalid area, then WM_TIMER. SendMessage calls the procedure directly.
#include "user/MessageQueue.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "kernel/Clock.h"
#include "user/Input.h"
#include "win32_kernel.h"

namespace platform::user {
namespace {

constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr UINT kMinimumTimerMs = 10; // USER_TIMER_MINIMUM

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC procedure = nullptr;
    uint64_t due = 0; // microseconds on the platform clock
};

struct Queue {
    std::mutex lock; // guards posted and tasks, which other threads reach
    std::deque<MSG> posted;
    std::deque<std::function<void()>> tasks;

    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    UINT_PTR nextThreadTimer = 0x7FF0;
    std::function<void()> idleHook;
    DWORD messageTime = 0;
    POINT messagePos{0, 0};
    // Peeks in a row that found nothing, with no frame presented between them (see RestBriefly).
    int emptyPeeks = 0;
};

Queue& TheQueue()
{
    static auto* queue = new Queue;
    return *queue;
}

std::atomic<bool> gUiThreadKnown{false};
std::thread::id gUiThread;

void NoteUiThread()
{
    if (!gUiThreadKnown.load()) {
        gUiThread = std::this_thread::get_id();
        gUiThreadKnown.store(true);
    }
}

bool InRange(UINT message, UINT filterMin, UINT filterMax)
{
    if (filterMin == 0 && filterMax == 0) return true;
    return message >= filterMin && message <= filterMax;
}

bool Matches(const MSG& m, HWND filter, UINT filterMin, UINT filterMax)
{
    if (!InRange(m.message, filterMin, filterMax)) return false;
    if (filter == reinterpret_cast<HWND>(-1)) return m.hwnd == nullptr;
    if (filter && m.hwnd != filter && !IsDescendant(filter, m.hwnd)) return false;
    return true;
}

void RunTasks()
{
    Queue& q = TheQueue();
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> guard(q.lock);
            if (q.tasks.empty()) return;
            task = std::move(q.tasks.front());
            q.tasks.pop_front();
        }
        task();
    }
}

void Stamp(MSG& m)
{
    Queue& q = TheQueue();
    m.time = GetTickCount();
    m.pt = CursorPosition();
    q.messageTime = m.time;
    q.messagePos = m.pt;
}

bool TakePosted(MSG& out, HWND filter, UINT filterMin, UINT filterMax, bool remove)
{
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    for (auto it = q.posted.begin(); it != q.posted.end();) {
        // A message for a window that is gone by now is dropped (posts from other threads are checked here).
        if (it->hwnd && !FindLocal(it->hwnd)) {
            it = q.posted.erase(it);
            continue;
        }
        if (!Matches(*it, filter, filterMin, filterMax)) {
            ++it;
            continue;
        }
        out = *it;
        if (remove) q.posted.erase(it);
        q.messageTime = out.time;
        q.messagePos = out.pt;
        return true;
    }
    return false;
}

bool PostedEmpty()
{
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    return q.posted.empty();
}

Timer* DueTimer(HWND filter)
{
    Queue& q = TheQueue();
    const uint64_t now = clock::NowMicroseconds();
    Timer* best = nullptr;
    for (Timer& t : q.timers) {
        if (t.due > now) continue;
        if (filter == reinterpret_cast<HWND>(-1)
                ? t.window != nullptr
                : (filter && t.window != filter && !IsDescendant(filter, t.window)))
            continue;
        if (!best || t.due < best->due) best = &t;
    }
    return best;
}

// How long the queue may sleep before a timer falls due, in milliseconds (-1: no timer).
int MillisecondsToNextTimer()
{
    Queue& q = TheQueue();
    if (q.timers.empty()) return -1;
    const uint64_t now = clock::NowMicroseconds();
    uint64_t next = UINT64_MAX;
    for (const Timer& t : q.timers)
        next = std::min(next, t.due);
    if (next <= now) return 0;
    return static_cast<int>(std::min<uint64_t>((next - now + 999) / 1000, 1000000));
}

void WaitForWork()
{
    Queue& q = TheQueue();
    if (q.idleHook) {
        q.idleHook();
        if (AnythingPending()) return;
    }
    int timeout = MillisecondsToNextTimer();
    // With a manual clock time does not pass while waiting: look again soon in case another thread moves it.
    const int cap = clock::IsManual() ? 10 : 250;
    if (timeout < 0 || timeout > cap) timeout = cap;
    if (timeout == 0) return;
    if (BackendOpen())
        WaitForBackend(timeout);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout));
}

// A loop that peeks again and again without drawing anything in between is waiting for input or for its next
// frame to fall due. Such a peek rests up to a millisecond, ending early when input arrives, so that the loop
// does not keep a core busy; a frame due meanwhile is at most that late. The first empty peek after a message
// or a presented frame never rests, so a loop that draws every frame loses nothing. With the manual clock time
// does not pass while resting: never rest.
bool RestBriefly()
{
    Queue& q = TheQueue();
    if (++q.emptyPeeks < 2 || clock::IsManual()) return false;
    int timeout = MillisecondsToNextTimer();
    if (timeout < 0 || timeout > 1) timeout = 1;
    if (timeout == 0) return true;
    if (BackendOpen()) return WaitForBackend(timeout);
    std::this_thread::sleep_for(std::chrono::milliseconds(timeout));
    return true;
}

bool Retrieve(MSG& out, HWND filter, UINT filterMin, UINT filterMax, UINT flags, bool wait)
{
    NoteUiThread();
    const bool remove = (flags & PM_REMOVE) != 0;
    Queue& q = TheQueue();
    bool rested = false;
    for (;;) {
        RunTasks();
        PumpBackend();
        if (TakePosted(out, filter, filterMin, filterMax, remove)) return true;
        if (q.quit && PostedEmpty()) {
            out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, 0, {0, 0}};
            Stamp(out);
            if (remove) q.quit = false;
            return true;
        }
        if (TakeInputMessage(out, filter, filterMin, filterMax, remove)) return true;
        if (InRange(WM_PAINT, filterMin, filterMax) && filter != reinterpret_cast<HWND>(-1)) {
            if (HWND window = FindWindowToPaint(filter)) {
                out = MSG{window, WM_PAINT, 0, 0, 0, {0, 0}};
                Stamp(out);
                return true;
            }
        }
        if (InRange(WM_TIMER, filterMin, filterMax)) {
            if (Timer* t = DueTimer(filter)) {
                out = MSG{t->window, WM_TIMER, t->id, reinterpret_cast<LPARAM>(t->procedure), 0, {0, 0}};
                Stamp(out);
                // Expiries that were missed meanwhile fold into this one message.
                if (remove) t->due = clock::NowMicroseconds() + uint64_t{t->elapse} * 1000;
                return true;
            }
        }
        // Nothing to hand out: show what was painted, then wait or give up.
        PresentWindows(false);
        if (!wait) {
            if (rested || !RestBriefly()) return false;
            rested = true;
            continue;
        }
        WaitForWork();
    }
}

} // namespace

void ForgetWindowMessages(HWND window)
{
    Queue& q = TheQueue();
    q.timers.erase(
        std::remove_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.window == window; }),
        q.timers.end());
    std::lock_guard<std::mutex> guard(q.lock);
    q.posted.erase(
        std::remove_if(q.posted.begin(), q.posted.end(), [&](const MSG& m) { return m.hwnd == window; }),
        q.posted.end());
}

void ResetQueue()
{
    Queue& q = TheQueue();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        q.posted.clear();
        q.tasks.clear();
    }
    q.quit = false;
    q.quitCode = 0;
    q.timers.clear();
}

void NoteActivity()
{
    TheQueue().emptyPeeks = 0;
}

void NoteMessage(const MSG& message)
{
    Queue& q = TheQueue();
    q.messageTime = message.time;
    q.messagePos = message.pt;
}

void RunOnUiThread(std::function<void()> task)
{
    Queue& q = TheQueue();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        q.tasks.push_back(std::move(task));
    }
    WakeUiThread();
}

bool OnUiThread()
{
    return !gUiThreadKnown.load() || std::this_thread::get_id() == gUiThread;
}

void WakeUiThread()
{
    if (BackendOpen()) Backend().Wake();
}

void SetIdleHook(std::function<void()> hook)
{
    TheQueue().idleHook = std::move(hook);
}

bool AnythingPending()
{
    Queue& q = TheQueue();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        if (!q.posted.empty() || !q.tasks.empty()) return true;
    }
    PumpBackend();
    if (q.quit || HasRawInput()) return true;
    if (FindWindowToPaint(nullptr)) return true;
    return DueTimer(nullptr) != nullptr;
}

} // namespace platform::user

using namespace platform;
using namespace platform::user;

BOOL WINAPI GetMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax)
{
    if (!message) return -1;
    if (window && window != reinterpret_cast<HWND>(-1) && !FindLocal(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    Retrieve(*message, window, filterMin, filterMax, PM_REMOVE, true);
    return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!message) return FALSE;
    if (window && window != reinterpret_cast<HWND>(-1) && !FindLocal(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!Retrieve(*message, window, filterMin, filterMax, removeFlags, false)) return FALSE;
    NoteActivity();
    return TRUE;
}

BOOL WINAPI WaitMessage()
{
    NoteUiThread();
    while (!AnythingPending())
        WaitForWork();
    return TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* message)
{
    if (!message) return FALSE;
    if (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN) return FALSE;
    return TranslateKey(*message) ? TRUE : FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* message)
{
    if (!message) return 0;
    // A timer with a procedure calls it, also for a thread timer (no window).
    if (message->message == WM_TIMER && message->lParam) {
        auto procedure = reinterpret_cast<TIMERPROC>(message->lParam);
        procedure(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
        return 0;
    }
    if (!message->hwnd) return 0;
    return Send(message->hwnd, message->message, message->wParam, message->lParam);
}

int WINAPI TranslateAcceleratorA(HWND, HACCEL, LPMSG)
{
    return 0;
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Send(window, message, wParam, lParam);
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The window table belongs to the user-interface thread; posts from other threads are checked when the
    // message is taken out.
    if (window && OnUiThread() && !FindLocal(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    MSG m{window, message, wParam, lParam, GetTickCount(), CursorPosition()};
    Queue& q = TheQueue();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        q.posted.push_back(m);
    }
    if (!OnUiThread()) WakeUiThread();
    return TRUE;
}

void WINAPI PostQuitMessage(int exitCode)
{
    Queue& q = TheQueue();
    q.quit = true;
    q.quitCode = exitCode;
}

LRESULT WINAPI CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

DWORD WINAPI GetMessageTime()
{
    return TheQueue().messageTime;
}

DWORD WINAPI GetMessagePos()
{
    const POINT p = TheQueue().messagePos;
    return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

BOOL WINAPI InSendMessage()
{
    return FALSE;
}

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC procedure)
{
    if (window && !FindLocal(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    Queue& q = TheQueue();
    if (!window) id = ++q.nextThreadTimer;
    const UINT elapse = std::max(elapseMs, kMinimumTimerMs);
    const uint64_t due = platform::clock::NowMicroseconds() + uint64_t{elapse} * 1000;
    for (Timer& t : q.timers)
        if (t.window == window && t.id == id) {
            t.elapse = elapse;
            t.procedure = procedure;
            t.due = due;
            return id ? id : 1;
        }
    q.timers.push_back(Timer{window, id, elapse, procedure, due});
    return id ? id : 1;
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id)
{
    Queue& q = TheQueue();
    auto it = std::find_if(q.timers.begin(), q.timers.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == q.timers.end()) return FALSE;
    q.timers.erase(it);
    return TRUE;
}
