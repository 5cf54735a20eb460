// Painting: children composed into their top-level window, clipped by parents, siblings and regions; the
// update region limits drawing; erasing uses the class brush.
#include "WindowTestSupport.h"

#include <map>

namespace windows_test {
namespace {

using platform::testing::RunUntilIdle;
using platform::testing::WindowPixel;

// Each window paints its whole client area in its own colour when asked.
class Painting : public WindowTest {
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Behaviour() = [this](HWND window, UINT message, WPARAM, LPARAM, LRESULT* result) {
            if (message == WM_ERASEBKGND) {
                *result = 1;
                return true;
            }
            if (message != WM_PAINT || !colours.count(window)) return false;
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            RECT client;
            GetClientRect(window, &client);
            HBRUSH brush = CreateSolidBrush(colours[window]);
            FillRect(dc, &client, brush);
            DeleteObject(brush);
            EndPaint(window, &paint);
            return true;
        };
    }
    std::map<HWND, COLORREF> colours;
};

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

TEST_F(Painting, ChildrenAreComposedOverTheirParent)
{
    HWND top = TopLevel(0, 0, 100, 100, WS_POPUP | WS_VISIBLE); // does not clip its children
    HWND child = Child(top, 10, 10, 30, 30);
    colours[top] = kRed;
    colours[child] = kBlue;
    RunUntilIdle();
    EXPECT_EQ(WindowPixel(top, 5, 5), kRed);
    EXPECT_EQ(WindowPixel(top, 20, 20), kBlue); // the child painted after its parent
    EXPECT_EQ(WindowPixel(child, 0, 0), kBlue);
    EXPECT_EQ(WindowPixel(top, 40, 40), kRed);

    // Repainting the parent alone reaches the child again, which paints over it.
    InvalidateRect(top, nullptr, FALSE);
    RunUntilIdle();
    EXPECT_EQ(WindowPixel(top, 20, 20), kBlue);

    // Moving the child repaints what it uncovered.
    MoveWindow(child, 50, 50, 30, 30, TRUE);
    RunUntilIdle();
    EXPECT_EQ(WindowPixel(top, 20, 20), kRed);
    EXPECT_EQ(WindowPixel(top, 60, 60), kBlue);
    // Hiding it too.
    ShowWindow(child, SW_HIDE);
    RunUntilIdle();
    EXPECT_EQ(WindowPixel(top, 60, 60), kRed);
}

TEST_F(Painting, ClipChildrenAndClipSiblings)
{
    HWND top = TopLevel(0, 0, 100, 100, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND lower = Child(top, 0, 0, 60, 60, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    HWND upper = Child(top, 40, 40, 60, 60, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    colours[top] = kRed;
    colours[lower] = kGreen;
    colours[upper] = kBlue;
    RunUntilIdle();
    // The upper sibling covers the lower one where they overlap, whatever order they paint in.
    EXPECT_EQ(WindowPixel(top, 50, 50), kBlue);
    InvalidateRect(lower, nullptr, FALSE);
    RunUntilIdle();
    EXPECT_EQ(WindowPixel(top, 50, 50), kBlue);
    EXPECT_EQ(WindowPixel(top, 10, 10), kGreen);
    // A parent that clips its children never paints over them.
    InvalidateRect(top, nullptr, FALSE);
    RunUntilIdle();
    EXPECT_EQ(WindowPixel(top, 10, 10), kGreen);
    EXPECT_EQ(WindowPixel(top, 90, 10), kRed);
}

TEST_F(Painting, UpdateRegionLimitsDrawingAndRegionsShapeWindows)
{
    HWND top = TopLevel(0, 0, 100, 100);
    colours[top] = kRed;
    RunUntilIdle();
    colours[top] = kGreen;
    RECT part{0, 0, 10, 10};
    InvalidateRect(top, &part, FALSE);
    RunUntilIdle();
    EXPECT_EQ(WindowPixel(top, 5, 5), kGreen);
    EXPECT_EQ(WindowPixel(top, 15, 5), kRed); // painted everything, but only the invalid part changed

    // A child's window region clips its drawing; the top-level window's region blacks out the rest.
    HWND child = Child(top, 20, 20, 40, 40);
    SetWindowRgn(child, CreateRectRgn(0, 0, 10, 40), TRUE);
    colours[child] = kBlue;
    RunUntilIdle();
    EXPECT_EQ(WindowPixel(top, 25, 30), kBlue);
    EXPECT_EQ(WindowPixel(top, 35, 30), kGreen);
    SetWindowRgn(top, CreateRectRgn(0, 0, 50, 100), TRUE);
    RunUntilIdle();
    EXPECT_EQ(WindowPixel(top, 25, 30), kBlue);
    EXPECT_EQ(WindowPixel(top, 60, 30), RGB(0, 0, 0));
}

TEST_F(Painting, DefaultEraseUsesTheClassBrush)
{
    Behaviour() = nullptr;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_HIGHLIGHT + 1));
    wc.lpszClassName = "Brushed";
    RegisterClassExA(&wc);
    HWND window = CreateWindowExA(0, "Brushed", "", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr,
                                  nullptr, nullptr);
    RunUntilIdle();
    EXPECT_EQ(WindowPixel(window, 10, 10), GetSysColor(COLOR_HIGHLIGHT));
    DestroyWindow(window);
    // A class with windows cannot go; without them it can.
    EXPECT_TRUE(UnregisterClassA("Brushed", nullptr));
    EXPECT_FALSE(UnregisterClassA("Brushed", nullptr));
}

TEST_F(Painting, PresentationShowsWhatWasPaintedAndTheCaret)
{
    HWND top = TopLevel(0, 0, 50, 50);
    colours[top] = kRed;
    RunUntilIdle();
    const int shown = platform::testing::PresentCount(top);
    EXPECT_GE(shown, 1);
    RunUntilIdle();
    EXPECT_EQ(platform::testing::PresentCount(top), shown); // nothing new, nothing shown

    ASSERT_TRUE(CreateCaret(top, nullptr, 2, 10));
    SetCaretPos(5, 5);
    EXPECT_EQ(WindowPixel(top, 5, 5), kRed); // a new caret is hidden
    ShowCaret(top);
    EXPECT_EQ(WindowPixel(top, 5, 5), RGB(0, 255, 255));
    EXPECT_EQ(WindowPixel(top, 7, 5), kRed);
    HideCaret(top);
    HideCaret(top);
    ShowCaret(top);
    EXPECT_EQ(WindowPixel(top, 5, 5), kRed); // hides nest
    RunUntilIdle();
    EXPECT_GT(platform::testing::PresentCount(top), shown);
    DestroyCaret();
}

} // namespace
} // namespace windows_test
