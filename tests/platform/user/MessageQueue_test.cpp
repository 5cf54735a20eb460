// The queue's order of retrieval and the generation of WM_PAINT and WM_TIMER, as Windows does them.
#include <chrono>

#include "WindowTestSupport.h"

namespace windows_test {
namespace {

using platform::testing::AdvanceClock;

class Queue : public WindowTest {
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window = TopLevel(100, 100, 200, 150);
        platform::testing::RunUntilIdle();
        Log().clear();
    }
    // The next message as PeekMessage hands it out, dispatched.
    UINT Next(HWND* target = nullptr)
    {
        MSG m;
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) return 0;
        if (target) *target = m.hwnd;
        const UINT message = m.message;
        TranslateMessage(&m);
        DispatchMessageA(&m);
        return message;
    }
    HWND window = nullptr;
};

TEST_F(Queue, PostedThenInputThenPaintThenTimer)
{
    SetTimer(window, 7, 10, nullptr);
    AdvanceClock(10);
    InvalidateRect(window, nullptr, FALSE);
    platform::testing::MouseMove(150, 150);
    PostMessageA(window, WM_USER + 1, 0, 0);
    PostMessageA(window, WM_USER + 2, 0, 0);

    EXPECT_EQ(Next(), WM_USER + 1);
    EXPECT_EQ(Next(), WM_USER + 2);
    EXPECT_EQ(Next(), WM_MOUSEMOVE);
    EXPECT_EQ(Next(), WM_PAINT);
    EXPECT_EQ(Next(), WM_TIMER);
    EXPECT_EQ(Next(), 0u);
}

TEST_F(Queue, QuitComesOnceNothingIsPostedAndBeforeInput)
{
    platform::testing::MouseMove(150, 150);
    PostQuitMessage(3);
    PostMessageA(window, WM_USER, 0, 0);
    EXPECT_EQ(Next(), WM_USER);
    MSG m;
    ASSERT_FALSE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_EQ(Next(), WM_MOUSEMOVE);
}

TEST_F(Queue, PaintRepeatsUntilValidatedAndPeekNeverRemovesIt)
{
    InvalidateRect(window, nullptr, FALSE);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_PAINT);
    // Not dispatched, so not validated: it comes again.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_PAINT);
    ValidateRect(window, nullptr);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));

    // The default procedure validates through BeginPaint and EndPaint.
    InvalidateRect(window, nullptr, FALSE);
    EXPECT_EQ(Next(), WM_PAINT);
    EXPECT_EQ(Next(), 0u);
}

TEST_F(Queue, ParentsPaintBeforeChildrenAndHiddenWindowsWait)
{
    HWND page = Child(window, 0, 0, 200, 150); // no WS_CLIPCHILDREN: invalidating it reaches its children
    HWND button = Child(page, 10, 10, 50, 20);
    HWND hidden = Child(window, 0, 0, 10, 10, WS_CHILD);
    platform::testing::RunUntilIdle();
    Log().clear();

    InvalidateRect(page, nullptr, FALSE);
    InvalidateRect(hidden, nullptr, FALSE);
    HWND first = nullptr, second = nullptr;
    EXPECT_EQ(Next(&first), WM_PAINT);
    EXPECT_EQ(Next(&second), WM_PAINT);
    EXPECT_EQ(first, page);
    EXPECT_EQ(second, button);
    EXPECT_EQ(Next(), 0u);

    // A window that clips its children leaves them alone; the top-level one here has WS_CLIPCHILDREN.
    InvalidateRect(window, nullptr, FALSE);
    EXPECT_EQ(Next(&first), WM_PAINT);
    EXPECT_EQ(first, window);
    EXPECT_EQ(Next(), 0u);

    // Shown at last, the hidden window is painted.
    ShowWindow(hidden, SW_SHOW);
    bool paintedHidden = false;
    for (UINT message; (message = Next(&first)) != 0;)
        if (message == WM_PAINT && first == hidden) paintedHidden = true;
    EXPECT_TRUE(paintedHidden);
}

TEST_F(Queue, UpdateWindowPaintsAtOnceAndBeginPaintErases)
{
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    const auto painting = Only({WM_PAINT, WM_ERASEBKGND});
    ASSERT_EQ(painting.size(), 2u);
    EXPECT_EQ(painting[0].message, WM_PAINT);
    EXPECT_EQ(painting[1].message, WM_ERASEBKGND); // sent from BeginPaint
    EXPECT_EQ(Next(), 0u);
}

TEST_F(Queue, TimersFireWhenDueAndMissedExpiriesFold)
{
    ASSERT_EQ(SetTimer(window, 1, 20, nullptr), 1u);
    AdvanceClock(19);
    EXPECT_EQ(Next(), 0u);
    AdvanceClock(1);
    EXPECT_EQ(Next(), WM_TIMER);
    EXPECT_EQ(Next(), 0u);
    // Five periods go by unserved: one message.
    AdvanceClock(100);
    EXPECT_EQ(Next(), WM_TIMER);
    EXPECT_EQ(Next(), 0u);
    AdvanceClock(20);
    EXPECT_EQ(Next(), WM_TIMER);
    const auto timers = Only({WM_TIMER});
    ASSERT_EQ(timers.size(), 3u);
    EXPECT_EQ(timers[0].wParam, 1u);

    EXPECT_TRUE(KillTimer(window, 1));
    EXPECT_FALSE(KillTimer(window, 1));
    AdvanceClock(100);
    EXPECT_EQ(Next(), 0u);
}

TEST_F(Queue, TimerProceduresAndThreadTimers)
{
    static int calls = 0;
    static UINT_PTR seenId = 0;
    calls = 0;
    const UINT_PTR id = SetTimer(nullptr, 0, 5, [](HWND, UINT message, UINT_PTR timer, DWORD) {
        if (message == WM_TIMER) ++calls, seenId = timer;
    });
    ASSERT_NE(id, 0u);
    // Below the minimum period of 10 ms a timer runs at 10 ms.
    AdvanceClock(5);
    EXPECT_EQ(Next(), 0u);
    AdvanceClock(5);
    EXPECT_EQ(Next(), WM_TIMER);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenId, id);
    EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST_F(Queue, SentMessagesBypassTheQueueAndPostsToDeadWindowsFail)
{
    EXPECT_EQ(SendMessageA(window, WM_USER + 5, 1, 2), 0);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].message, WM_USER + 5u);
    HWND gone = TopLevel(0, 0, 10, 10, WS_POPUP);
    DestroyWindow(gone);
    EXPECT_FALSE(PostMessageA(gone, WM_USER, 0, 0));
    EXPECT_EQ(SendMessageA(gone, WM_USER, 0, 0), 0);
    // Posted messages of a window die with it.
    HWND doomed = TopLevel(0, 0, 10, 10, WS_POPUP);
    PostMessageA(doomed, WM_USER, 0, 0);
    DestroyWindow(doomed);
    EXPECT_EQ(Next(), 0u);
}

TEST_F(Queue, FiltersTakeMatchingMessagesOnly)
{
    HWND other = TopLevel(400, 100, 50, 50);
    platform::testing::RunUntilIdle();
    PostMessageA(window, WM_USER + 1, 0, 0);
    PostMessageA(other, WM_USER + 2, 0, 0);
    PostMessageA(nullptr, WM_USER + 3, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, other, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 2u);
    ASSERT_TRUE(PeekMessageA(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 3u);
    EXPECT_EQ(m.hwnd, nullptr);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 1, WM_USER + 1, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);
}

// A game loop peeks without waiting and draws when its frame is due. Peeking again and again with nothing to do
// rests the thread briefly instead of spinning; a loop that finds work between peeks never rests.
TEST_F(Queue, RepeatedEmptyPeeksRestButAPeekAfterWorkDoesNot)
{
    platform::testing::UseManualClock(false);
    MSG m;
    const auto elapsed = [](auto&& body) {
        const auto start = std::chrono::steady_clock::now();
        body();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    const double idle = elapsed([&] {
        for (int i = 0; i < 40; ++i)
            EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    });
    EXPECT_GE(idle, 35.0);
    // Each round finds a message, then nothing once: no rest at all (40 rests would take 40 ms or more).
    const double busy = elapsed([&] {
        for (int i = 0; i < 40; ++i) {
            PostMessageA(window, WM_USER, 0, 0);
            EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
            EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
        }
    });
    EXPECT_LT(busy, 30.0);
    platform::testing::UseManualClock(true);
}

} // namespace
} // namespace windows_test
