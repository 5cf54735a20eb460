/*
 * Tests the base window class: who owns child objects when a native window or its object goes
 * away, background erasing, the exception types and texts for misuse, how text is stored, timers
 * under the manual clock, and the application singleton. Counted adds to a counter owned by the
 * test when it is destroyed. PaintsOnce paints red only on its first WM_PAINT. Thrown turns a
 * std::exception into its message so the tests can compare texts.
 */
#include <stdexcept>

#include "TesselFixture.h"

using namespace tesseltest;

namespace {

// Counts destructions, to see that each child object goes exactly once.
struct Counted : Tessel::CWindow {
    explicit Counted(int& deaths) : deaths(deaths) {}
    ~Counted() override { ++deaths; }
    // Refers to the test's counter, which must outlive the object.
    int& deaths;
};

// Paints its client area red once, then nothing on later paints.
struct PaintsOnce : Tessel::CWindow {
    int paints = 0;
    void OnPaint() override
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(mhWnd, &ps);
        // True only on the first paint. Later paints validate the area without drawing.
        if (paints++ == 0) {
            RECT r;
            ::GetClientRect(mhWnd, &r);
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(dc, &r, red);
            DeleteObject(red);
        }
        EndPaint(mhWnd, &ps);
    }
};

// Exceptions not derived from std::exception are not caught and propagate to the test.
template <class F> std::string Thrown(F f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

} // namespace

TEST_F(TesselTest, ParentDestructionDeletesChildObjectsOnce)
{
    int deaths = 0;
    auto* parent = new Tessel::CWindow();
    Frame(*parent);
    auto* a = new Counted(deaths);
    auto* b = new Counted(deaths);
    auto* gone = new Counted(deaths);
    for (Counted* c : {a, b, gone})
        c->Create(0, "TesselTestFrame", "child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent->GetHandle(), nullptr);
    auto* grandchild = new Counted(deaths);
    grandchild->Create(0, "TesselTestFrame", "grandchild", WS_CHILD, 0, 0, 5, 5, a->GetHandle(), nullptr);
    // Destroying gone's window first removes it from the parent's children, so the parent's
    // destruction does not delete it.
    gone->Destroy(); // its native window goes first; its object stays the caller's
    EXPECT_EQ(gone->GetHandle(), nullptr);

    HWND native = parent->GetHandle();
    // Destroying only the native parent deletes the child objects a, b and the grandchild. It
    // clears the parent object's handle but does not delete the parent object.
    DestroyWindow(native);
    EXPECT_EQ(deaths, 3); // a, b and the grandchild
    EXPECT_EQ(parent->GetHandle(), nullptr);
    EXPECT_FALSE(IsWindow(native));
    delete parent; // no second delete of the children
    EXPECT_EQ(deaths, 3);
    delete gone;
    EXPECT_EQ(deaths, 4);
}

TEST_F(TesselTest, DestroyingTheObjectDeletesItsChildrenAndItsWindow)
{
    int deaths = 0;
    auto* parent = new Tessel::CWindow();
    HWND native = Frame(*parent);
    auto* child = new Counted(deaths);
    child->Create(0, "TesselTestFrame", "child", WS_CHILD, 0, 0, 10, 10, native, nullptr);
    HWND childNative = child->GetHandle();
    // Deleting the parent object destroys its native window and the child's window, and deletes
    // the child object once.
    delete parent;
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(IsWindow(native));
    EXPECT_FALSE(IsWindow(childNative));
}

TEST_F(TesselTest, BackgroundsAreNeverErased)
{
    PaintsOnce window;
    HWND native = Frame(window, 40, 30);
    platform::testing::RunUntilIdle();
    ASSERT_EQ(window.paints, 1);
    EXPECT_EQ(platform::testing::WindowPixel(native, 5, 5), RGB(255, 0, 0));
    // The window answers WM_ERASEBKGND with 1 but erases nothing.
    EXPECT_EQ(SendMessageA(native, WM_ERASEBKGND, 0, 0), 1);
    window.Invalidate(); // erase requested, but the window erases nothing and paints nothing now
    platform::testing::RunUntilIdle();
    EXPECT_EQ(window.paints, 2);
    // The second paint draws nothing, so red still showing means no erase ran in between.
    EXPECT_EQ(platform::testing::WindowPixel(native, 5, 5), RGB(255, 0, 0));
}

TEST_F(TesselTest, ErrorsCarryTheirTexts)
{
    Tessel::CWindow window;
    Frame(window);
    EXPECT_EQ(Thrown([&] { window.SetTimer(0, 10); }), "Invalid timer ID");
    EXPECT_EQ(Thrown([&] { window.KillTimer(0); }), "Invalid timer ID");
    EXPECT_EQ(Thrown([&] { window.SetTimer(1, -1); }), "Invalid timer delay");
    EXPECT_EQ(Thrown([&] { window.KillTimer(7); }), "Failed to kill the timer");
    Tessel::CWindow other;
    // Assignment throws, while copy construction below succeeds and gives a window with no handle.
    EXPECT_EQ(Thrown([&] { other = window; }), "This is forbidden to copy a window!");
    Tessel::CWindow copy(window);
    EXPECT_EQ(copy.GetHandle(), nullptr);
    EXPECT_THROW(window.Create(0, "TesselTestFrame", "again", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr),
                 Tessel::EAlreadyCreated);
    EXPECT_THROW(other.GetText(), Tessel::ENoWindow);
    EXPECT_THROW(other.GetClientWidth(), Tessel::ENoWindow);
    EXPECT_THROW(Tessel::CWindow::GetWindow(nullptr), Tessel::EBadParam);
    EXPECT_THROW(app.Create(nullptr, nullptr, nullptr, 0), Tessel::EAlreadyCreated);

    Tessel::CLabel label;
    EXPECT_THROW(label.Create(nullptr, 1, 0, 0), Tessel::EFailed); // a child without a parent window
    label.Create(&window, 1, 0, 0);
    // The second Create on the same label throws with the text the test compares against.
    EXPECT_EQ(Thrown([&] { label.Create(&window, 1, 0, 0); }), "Cannot create the window twice!");
}

TEST_F(TesselTest, TextIsNullUntilSetAndKeptAsWideCopy)
{
    Tessel::CWindow window;
    Frame(window);
    EXPECT_EQ(window.GetText(), nullptr);
    // The literal is split because "\xE7a" would be read as one hex escape. The byte 0xE7 is
    // expected to be kept as U+00E7 in the wide copy.
    window.SetText("Fran\xE7" "ais");
    EXPECT_STREQ(window.GetText(), L"Fran\u00E7ais");
    window.SetText(L"x");
    EXPECT_STREQ(window.GetText(), L"x");
}

TEST_F(TesselTest, TimersArriveAsOnTimer)
{
    struct Timed : Tessel::CWindow {
        std::vector<unsigned> fired;
        void OnTimer(unsigned id) override { fired.push_back(id); }
    } window;
    Frame(window);
    window.SetTimer(3, 20);
    // Over 65 ms of manual clock, a 20 ms timer falls due at 20, 40 and 60, giving three OnTimer
    // calls with id 3.
    platform::testing::RunFor(65, 5);
    EXPECT_EQ(window.fired, (std::vector<unsigned>{3, 3, 3}));
    window.KillTimer(3);
    // After KillTimer, 40 more milliseconds bring no further calls.
    platform::testing::RunFor(40, 5);
    EXPECT_EQ(window.fired.size(), 3u);
}

TEST(TesselApplication, GetWinAppNeedsAnApplication)
{
    // This test has no fixture, so no application exists yet. Both GetWinApp and building a
    // control throw ENoApplication.
    EXPECT_THROW(Tessel::CWinApp::GetWinApp(), Tessel::ENoApplication);
    EXPECT_THROW(Tessel::CLabel(), Tessel::ENoApplication);
    {
        Tessel::CWinApp app;
        // The show state 5 passed to Create is kept and returned by GetShowState.
        app.Create(nullptr, nullptr, nullptr, 5);
        EXPECT_EQ(Tessel::CWinApp::GetWinApp(), &app);
        EXPECT_EQ(app.GetShowState(), 5);
    }
    // When the scope ends the application is destroyed, and lookups throw ENoApplication again.
    EXPECT_THROW(Tessel::CWinApp::GetWinApp(), Tessel::ENoApplication);
}
