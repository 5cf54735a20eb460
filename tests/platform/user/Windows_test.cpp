// Windows: creation and destruction sequences, geometry, the tree, regions and hit testing.
#include "WindowTestSupport.h"

namespace windows_test {
namespace {

using platform::testing::RunUntilIdle;

// Adds nothing to WindowTest, so each test gets the headless 1024 x 768 display, the manual clock,
// the "Recording" class and a log cleared before and after it.
class Windows : public WindowTest {};

TEST_F(Windows, CreationSendsItsMessagesInOrder)
{
    HWND window = TopLevel(10, 20, 300, 200);
    ASSERT_NE(window, nullptr);
    std::vector<UINT> order;
    // Only the five creation-sequence messages are kept, so activation, focus and painting
    // messages in the log cannot upset the order being checked.
    for (const Received& r : Log())
        if (r.message == WM_NCCREATE || r.message == WM_CREATE || r.message == WM_SIZE ||
            r.message == WM_MOVE || r.message == WM_SHOWWINDOW)
            order.push_back(r.message);
    // WM_SIZE and WM_MOVE follow creation; a window created visible is shown last.
    const std::vector<UINT> expected = {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW};
    EXPECT_EQ(order, expected);
    // MAKELONG puts the width in the low word and the height in the high word; a WS_POPUP window
    // has no frame, so its client size equals the 300 x 200 asked for.
    EXPECT_EQ(Only({WM_SIZE})[0].lParam, static_cast<LPARAM>(MAKELONG(300, 200)));
    char title[16] = {};
    // The returned length excludes the terminator: "top" gives 3.
    EXPECT_EQ(GetWindowTextA(window, title, sizeof title), 3);
    EXPECT_STREQ(title, "top");
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetActiveWindow(), window);
    EXPECT_EQ(GetFocus(), window); // the default procedure gives the activated window the focus
}

TEST_F(Windows, CreateFailsForUnknownClassOrRefusal)
{
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    // WS_CHILD without a parent window is refused, like an unknown class.
    EXPECT_EQ(CreateWindowExA(0, "Recording", "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    // Returning -1 from WM_CREATE refuses creation, so CreateWindowExA hands back null.
    Behaviour() = [](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (message != WM_CREATE) return false;
        *result = -1;
        return true;
    };
    EXPECT_EQ(TopLevel(0, 0, 10, 10), nullptr);
    // The refused window was destroyed: WM_DESTROY and WM_NCDESTROY reached it.
    EXPECT_EQ(Only({WM_DESTROY}).size(), 1u);
    EXPECT_EQ(Only({WM_NCDESTROY}).size(), 1u);
}

TEST_F(Windows, DestructionTellsParentsFirstAndFreesChildrenFirst)
{
    HWND parent = TopLevel(0, 0, 100, 100);
    HWND child = Child(parent, 0, 0, 50, 50);
    HWND grandChild = Child(child, 0, 0, 10, 10);
    // Cleared so only messages sent during destruction are compared.
    Log().clear();
    EXPECT_TRUE(DestroyWindow(parent));
    std::vector<std::pair<HWND, UINT>> seen;
    for (const Received& r : Only({WM_DESTROY, WM_NCDESTROY}))
        seen.emplace_back(r.window, r.message);
    // WM_DESTROY runs from the parent down the tree; WM_NCDESTROY runs back up from the deepest
    // child, so each child is freed before its parent.
    const std::vector<std::pair<HWND, UINT>> expected = {{parent, WM_DESTROY},     {child, WM_DESTROY},
                                                         {grandChild, WM_DESTROY}, {grandChild, WM_NCDESTROY},
                                                         {child, WM_NCDESTROY},    {parent, WM_NCDESTROY}};
    EXPECT_EQ(seen, expected);
    for (HWND h : {parent, child, grandChild})
        EXPECT_FALSE(IsWindow(h));
    // A handle that is already destroyed makes DestroyWindow fail rather than repeat the sequence.
    EXPECT_FALSE(DestroyWindow(parent));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(Windows, ChildrenDestroyedByTheParentsHandlerAreNotDestroyedTwice)
{
    // The windowing library deletes child objects (and so destroys their windows) while the parent handles
    // WM_DESTROY.
    HWND parent = TopLevel(0, 0, 100, 100);
    HWND first = Child(parent, 0, 0, 10, 10);
    HWND second = Child(parent, 20, 0, 10, 10);
    // Captures by reference: parent, first and second are locals that outlive the DestroyWindow
    // call below.
    Behaviour() = [&](HWND window, UINT message, WPARAM, LPARAM, LRESULT*) {
        if (window == parent && message == WM_DESTROY) {
            DestroyWindow(first);
            DestroyWindow(second);
        }
        return false;
    };
    Log().clear();
    EXPECT_TRUE(DestroyWindow(parent));
    // Three windows, one WM_DESTROY and one WM_NCDESTROY each: children destroyed inside the
    // handler are skipped when the parent's own destruction reaches its children.
    EXPECT_EQ(Only({WM_DESTROY}).size(), 3u);
    EXPECT_EQ(Only({WM_NCDESTROY}).size(), 3u);
    EXPECT_FALSE(IsWindow(first));
}

// A style pair and the window rectangle expected around an 800 x 600 client rectangle at the
// origin.
struct AdjustCase {
    DWORD style;
    DWORD exStyle;
    RECT expected;
};

TEST_F(Windows, AdjustWindowRectExFrames)
{
    // Worked: the captioned style adds a 3-pixel frame on every side plus the 19-pixel caption on
    // top, so top = -3 - 19 = -22 and right = 800 + 3 = 803; WS_OVERLAPPEDWINDOW's thicker 4-pixel
    // frame gives -23; WS_BORDER adds 1, WS_EX_CLIENTEDGE adds 2, a bare popup adds nothing.
    const AdjustCase cases[] = {
        // The game's windowed style: 3-pixel frame and a 19-pixel caption.
        {WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, {-3, -22, 803, 603}},
        {WS_POPUP, WS_EX_TOPMOST, {0, 0, 800, 600}},
        {WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, {0, 0, 800, 600}},
        {WS_OVERLAPPEDWINDOW, 0, {-4, -23, 804, 604}},
        {WS_POPUP | WS_BORDER, 0, {-1, -1, 801, 601}},
        {WS_POPUP, WS_EX_CLIENTEDGE, {-2, -2, 802, 602}},
    };
    for (const AdjustCase& c : cases) {
        RECT r{0, 0, 800, 600};
        ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, FALSE, c.exStyle));
        EXPECT_TRUE(EqualRect(&r, &c.expected)) << std::hex << c.style << ": " << std::dec << r.left << ","
                                                << r.top << "," << r.right << "," << r.bottom;
    }
    // This caption height is the 19 in the -22 above.
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    RECT desktop;
    // The desktop window covers the headless display set up in SetUp.
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
    EXPECT_EQ(desktop.right, 1024);
    EXPECT_EQ(desktop.bottom, 768);
}

TEST_F(Windows, RectanglesAndCoordinates)
{
    // A captioned window made from an adjusted rectangle has the client area asked for.
    RECT frame{0, 0, 800, 600};
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // frame becomes {-3, -22, 803, 603}, so the window is created 806 x 625.
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    HWND window = TopLevel(50, 40, frame.right - frame.left, frame.bottom - frame.top, style | WS_VISIBLE);
    RECT client, outer;
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    EXPECT_EQ(outer.left, 50);
    EXPECT_EQ(outer.right - outer.left, 806);
    POINT p{0, 0};
    ClientToScreen(window, &p);
    // The client origin lies inside the frame: 50 + 3 = 53 and 40 + 22 = 62.
    EXPECT_EQ(p.x, 53);
    EXPECT_EQ(p.y, 62);

    HWND child = Child(window, 10, 5, 100, 50);
    p = POINT{0, 0};
    ClientToScreen(child, &p);
    // The child's origin is its client offset added to the parent's client origin: 53 + 10 = 63,
    // 62 + 5 = 67.
    EXPECT_EQ(p.x, 63);
    EXPECT_EQ(p.y, 67);
    ScreenToClient(window, &p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 5);
    GetWindowRect(child, &outer);
    EXPECT_EQ(outer.left, 63);
    EXPECT_EQ(outer.bottom, 67 + 50);

    // MoveWindow of a child takes parent client coordinates and sends WM_SIZE only when the size changes.
    Log().clear();
    // Same 100 x 50 size, x moved from 10 to 20: only WM_MOVE is sent.
    MoveWindow(child, 20, 5, 100, 50, TRUE);
    EXPECT_EQ(Only({WM_SIZE}).size(), 0u);
    EXPECT_EQ(Only({WM_MOVE}).size(), 1u);
    // SWP_NOMOVE keeps the position while the size changes, so exactly one WM_SIZE carries
    // MAKELONG(30, 40).
    SetWindowPos(child, nullptr, 0, 0, 30, 40, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_EQ(Only({WM_SIZE}).size(), 1u);
    EXPECT_EQ(Only({WM_SIZE})[0].lParam, static_cast<LPARAM>(MAKELONG(30, 40)));
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 30);
}

TEST_F(Windows, TreeAndStacking)
{
    HWND parent = TopLevel(0, 0, 100, 100);
    // The id passed in the HMENU slot becomes the control id read by GetDlgCtrlID and GetDlgItem.
    HWND a = Child(parent, 0, 0, 10, 10, WS_CHILD | WS_VISIBLE, 11);
    HWND b = Child(parent, 0, 0, 10, 10, WS_CHILD | WS_VISIBLE, 12);
    // New windows go on top.
    EXPECT_EQ(GetWindow(parent, GW_CHILD), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetParent(a), parent);
    EXPECT_EQ(GetParent(parent), nullptr);
    EXPECT_EQ(GetDlgCtrlID(a), 11);
    EXPECT_EQ(GetDlgItem(parent, 12), b);
    EXPECT_TRUE(IsChild(parent, a));
    // HWND_TOP with SWP_NOMOVE | SWP_NOSIZE changes only the stacking, lifting a above b.
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), a);

    // A popup's "parent" is its owner.
    HWND popup = CreateWindowExA(0, "Recording", "", WS_POPUP, 0, 0, 5, 5, a, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetParent(popup), parent);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), parent);
    // Owned windows go with their owner.
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(popup));
}

TEST_F(Windows, WindowDataAndSubclassing)
{
    HWND window = TopLevel(0, 0, 10, 10);
    // SetWindowLongPtrA returns the previous value, which is 0 for a new window.
    EXPECT_EQ(SetWindowLongPtrA(window, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 1234);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)), &RecordingProc);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)) & WS_VISIBLE, WS_VISIBLE);
    static int calls = 0;
    calls = 0;
    // Unary plus turns the captureless lambda into a plain function pointer; calls is static so
    // the lambda can reach it without capturing, and RecordingProc is no longer called.
    SetWindowLongPtrA(window, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                          ++calls;
                          return DefWindowProcA(h, m, w, l);
                      }));
    SendMessageA(window, WM_USER, 0, 0);
    EXPECT_EQ(calls, 1);
    // "\xE9" is a single byte, so the title is four bytes and GetWindowTextLengthA reports 4.
    EXPECT_TRUE(SetWindowTextA(window, "caf\xE9"));
    char title[8];
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "caf\xE9");
    EXPECT_EQ(GetWindowTextLengthA(window), 4);
}

TEST_F(Windows, WindowRegionsShapeHitTesting)
{
    HWND top = TopLevel(100, 100, 300, 200);
    HWND child = Child(top, 50, 50, 100, 100, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    // A ring: a 100 x 100 square with a 40 x 40 hole in the middle.
    HRGN ring = CreateRectRgn(0, 0, 100, 100);
    HRGN hole = CreateRectRgn(30, 30, 70, 70);
    CombineRgn(ring, ring, hole, RGN_DIFF);
    DeleteObject(hole);
    // SetWindowRgn needs window-relative coordinates: the ring's 0..100 spans the whole child.
    ASSERT_TRUE(SetWindowRgn(child, ring, TRUE));
    // The system owns the region now.
    EXPECT_FALSE(PtInRegion(ring, 1, 1));
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn copies into a region the caller made; the ring is not one rectangle, hence
    // COMPLEXREGION, with 10,10 on the ring and 50,50 in the hole.
    EXPECT_EQ(GetWindowRgn(child, copy), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(copy, 10, 10));
    EXPECT_FALSE(PtInRegion(copy, 50, 50));
    DeleteObject(copy);
    // A window without a region yields ERROR.
    EXPECT_EQ(GetWindowRgn(top, CreateRectRgn(0, 0, 0, 0)), ERROR);

    struct Hit {
        int x, y;
        HWND expected;
    } hits[] = {{150 + 10, 150 + 10, child}, {150 + 50, 150 + 50, top}, {150 + 99, 150 + 99, child},
                {150 + 100, 150 + 50, top},  {99, 99, nullptr},         {100, 100, top}};
    for (const Hit& h : hits)
        EXPECT_EQ(WindowFromPoint(POINT{h.x, h.y}), h.expected) << h.x << "," << h.y;

    // Clicks follow the same shape.
    RunUntilIdle();
    Log().clear();
    // The hole passes the click to top, whose client coordinates there are 200 - 100 = 100 each
    // way.
    platform::testing::Click(200, 200); // in the hole
    platform::testing::Click(160, 160); // on the ring
    RunUntilIdle();
    const auto downs = Only({WM_LBUTTONDOWN});
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].window, top);
    EXPECT_EQ(downs[0].lParam, static_cast<LPARAM>(MAKELONG(100, 100)));
    EXPECT_EQ(downs[1].window, child);
    EXPECT_EQ(downs[1].lParam, static_cast<LPARAM>(MAKELONG(10, 10)));

    // A disabled child passes clicks to its parent.
    EnableWindow(child, FALSE);
    Log().clear();
    platform::testing::Click(161, 161);
    RunUntilIdle();
    ASSERT_EQ(Only({WM_LBUTTONDOWN}).size(), 1u);
    EXPECT_EQ(Only({WM_LBUTTONDOWN})[0].window, top);
    // A null region makes the window rectangular again.
    EnableWindow(child, TRUE);
    // With the region gone, 200,200 (the old hole) belongs to the child again.
    SetWindowRgn(child, nullptr, TRUE);
    EXPECT_EQ(WindowFromPoint(POINT{200, 200}), child);
}

} // namespace
} // namespace windows_test
