/*
 * Tests for the skinned controls: button, text box, image and label. Each test builds a Page, a
 * window whose overridden handlers record the commands, keys and clicks that reach it, and hosts
 * it in the fixture's frame. The test then adds one control, drives it with synthetic mouse or
 * keyboard input and checks what the page recorded or the pixels the control drew. The 40x20 skins
 * come from the fixture, and in each the right half is magenta, so it is not part of the shape.
 */
#include "TesselFixture.h"

using namespace tesseltest;
namespace pt = platform::testing;

namespace {

// A page that records what its controls report.
struct Page : Tessel::CWindow {
    std::vector<unsigned> commands;
    std::vector<int> keys;
    std::vector<POINT> clicks;
    // Calls the base handler before recording, so the page keeps its normal command handling and
    // the test still sees the id.
    void OnCommand(unsigned first, long second) override
    {
        CWindow::OnCommand(first, second);
        commands.push_back(first);
    }
    void OnKeyDown(int key) override { keys.push_back(key); }
    void OnLButtonDown(unsigned, int x, int y) override { clicks.push_back({x, y}); }
};

// Turns a 0x00RRGGBB constant into a COLORREF, which keeps red in its low byte. For example, BLUE
// 0x0000FF becomes RGB(0, 0, 255).
COLORREF Colour(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

} // namespace

TEST_F(TesselTest, ButtonClickInsideTheShapePostsItsCommand)
{
    Page page;
    HWND frame = Frame(page);
    auto* button = new Tessel::CSkinButton();
    button->Create(&page, 42, 20, 30, MAKEINTRESOURCEA(NORMAL), MAKEINTRESOURCEA(HOVER), MAKEINTRESOURCEA(PRESSED), nullptr);
    // The button takes its size from the 40x20 NORMAL skin.
    EXPECT_EQ(button->GetWidth(), 40);
    EXPECT_EQ(button->GetHeight(), 20);
    pt::RunUntilIdle();
    HWND b = button->GetHandle();
    // Pixel (5, 5) lies in the left half, which is the blue part of the NORMAL skin.
    EXPECT_EQ(pt::WindowPixel(b, 5, 5), Colour(BLUE));
    EXPECT_TRUE(button->IsPointInRegion(5, 5));
    EXPECT_FALSE(button->IsPointInRegion(30, 5)); // the magenta half is not part of the button

    // The mouse helpers take screen coordinates, so the client point inside the shape is converted
    // first.
    POINT in = pt::ClientToScreenPoint(b, 5, 5);
    pt::MouseMove(in.x, in.y);
    pt::RunUntilIdle();
    EXPECT_EQ(pt::WindowPixel(b, 5, 5), Colour(GREEN)); // hover
    pt::MouseDown(in.x, in.y);
    pt::RunUntilIdle();
    EXPECT_EQ(pt::WindowPixel(b, 6, 6), Colour(RED)); // pressed
    pt::MouseUp(in.x, in.y);
    pt::RunUntilIdle();
    // Id 42, passed to Create, reaches the page's OnCommand only after a press and release inside
    // the shape.
    EXPECT_EQ(page.commands, (std::vector<unsigned>{42}));
    EXPECT_EQ(pt::WindowPixel(b, 5, 5), Colour(BLUE));
    (void)frame;
}

TEST_F(TesselTest, ButtonPressedDraggedOutAndReleasedPostsNothing)
{
    Page page;
    Frame(page);
    auto* button = new Tessel::CSkinButton();
    button->Create(&page, 7, 20, 30, MAKEINTRESOURCEA(NORMAL), MAKEINTRESOURCEA(HOVER), MAKEINTRESOURCEA(PRESSED), nullptr);
    HWND b = button->GetHandle();
    POINT in = pt::ClientToScreenPoint(b, 5, 5);
    POINT out = pt::ClientToScreenPoint(b, 30, 5); // inside the window, outside the shape
    pt::MouseMove(in.x, in.y);
    pt::MouseDown(in.x, in.y);
    pt::MouseMove(out.x, out.y);
    // The release happens over the magenta half, so no command may be posted.
    pt::MouseUp(out.x, out.y);
    pt::RunUntilIdle();
    EXPECT_TRUE(page.commands.empty());
    EXPECT_EQ(pt::WindowPixel(b, 5, 5), Colour(BLUE)); // neither pressed nor hover after the release
}

TEST_F(TesselTest, DisabledButtonsWithAndWithoutADisabledPicture)
{
    Page page;
    Frame(page);
    auto* plain = new Tessel::CSkinButton();
    // This button gets no disabled picture, so while disabled it still draws NORMAL blue. The
    // second button gets GREY through Create2.
    plain->Create(&page, 1, 0, 0, MAKEINTRESOURCEA(NORMAL), MAKEINTRESOURCEA(HOVER), MAKEINTRESOURCEA(PRESSED), nullptr);
    auto* greyed = new Tessel::CSkinButton();
    greyed->Create(&page, 2, 0, 40, MAKEINTRESOURCEA(NORMAL), MAKEINTRESOURCEA(HOVER), MAKEINTRESOURCEA(PRESSED), nullptr);
    greyed->Create2(MAKEINTRESOURCEA(DISABLED));
    plain->Disable();
    greyed->Disable();
    pt::RunUntilIdle();
    EXPECT_EQ(pt::WindowPixel(plain->GetHandle(), 5, 5), Colour(BLUE));
    EXPECT_EQ(pt::WindowPixel(greyed->GetHandle(), 5, 5), Colour(GREY));
    greyed->Enable();
    pt::RunUntilIdle();
    EXPECT_EQ(pt::WindowPixel(greyed->GetHandle(), 5, 5), Colour(BLUE));
}

TEST_F(TesselTest, TextBoxFilters)
{
    Page page;
    Frame(page);
    auto* box = new Tessel::CTextBox();
    box->Create(&page, 5, 0, 0);
    HWND b = box->GetHandle();
    auto type = [&](const char* text) {
        // Each byte goes in as its own WM_CHAR. The unsigned char cast stops bytes above 0x7F from
        // being sign-extended into negative codes.
        for (const char* c = text; *c; ++c) SendMessageA(b, WM_CHAR, static_cast<unsigned char>(*c), 0);
    };
    // Before any text is typed, GetText can return null, so null is shown as "(null)" to keep the
    // comparisons valid.
    auto text = [&] { return std::wstring(box->GetText() ? box->GetText() : L"(null)"); };

    SendMessageA(b, WM_KEYDOWN, 8, 0); // Backspace on an empty box changes nothing
    EXPECT_EQ(text(), L"(null)");
    box->SetMaxLength(3);
    // The literal is split because "\x01d" would be read as the single escape \x1d.
    type("ab#c\x01" "d");
    EXPECT_EQ(text(), L"abc"); // "#" is not allowed, control characters never enter, the fourth is ignored
    SendMessageA(b, WM_KEYDOWN, 8, 0);
    EXPECT_EQ(text(), L"ab");

    box->SetText("");
    // With the cap lifted, the later typing is no longer cut off at three characters.
    box->SetMaxLength(-1);
    box->SetNumericalOnly(true);
    type("1a2");
    EXPECT_EQ(text(), L"12");
    box->SetNumericalOnly(false);
    // The charset replaces the numeric filter. In "xa1y" only x and y are taken, and they are
    // appended to the "12" already there.
    box->SetCharset("xyz");
    type("xa1y");
    EXPECT_EQ(text(), L"12xy");

    // A pixel limit: a character is taken only while the text stays strictly narrower.
    box->SetCharset("i");
    box->SetText("");
    // Widths are measured on the box's own DC, so the limit is given in the same units the box
    // compares against.
    HDC dc = GetDC(b);
    SIZE one{}, two{};
    GetTextExtentPoint32W(dc, L"i", 1, &one);
    GetTextExtentPoint32W(dc, L"ii", 2, &two);
    ReleaseDC(b, dc);
    // The limit equals the width of "ii". "i" is narrower and is taken, but "ii" would be exactly
    // as wide, so the second and third i are refused.
    box->SetMaxTextLengthInPixels(two.cx);
    type("iii");
    EXPECT_EQ(text(), L"i");
    // One pixel more lets "ii" fit, since it is now strictly narrower. A third i would not fit and
    // is not typed.
    box->SetMaxTextLengthInPixels(two.cx + 1);
    type("ii");
    EXPECT_EQ(text(), L"ii");

    SendMessageA(b, WM_KEYDOWN, 13, 0); // Enter goes to the parent
    EXPECT_EQ(page.keys, (std::vector<int>{13}));
    (void)one;
}

TEST_F(TesselTest, ImageClicksReachTheParentInItsCoordinates)
{
    Page page;
    Frame(page);
    auto* image = new Tessel::CImage();
    // The image sits at (50, 20) in the page. Its width comes from the 40-pixel NORMAL skin.
    image->Create(&page, 50, 20, nullptr, MAKEINTRESOURCEA(NORMAL), 9);
    EXPECT_EQ(image->GetWidth(), 40);
    pt::RunUntilIdle();
    EXPECT_EQ(pt::WindowPixel(image->GetHandle(), 3, 3), Colour(BLUE));
    pt::ClickWindow(image->GetHandle(), 3, 4);
    pt::RunUntilIdle();
    ASSERT_EQ(page.clicks.size(), 1u);
    // The click at (3, 4) inside the image is shifted by the image's position, giving (53, 24) in
    // page coordinates.
    EXPECT_EQ(page.clicks[0].x, 53);
    EXPECT_EQ(page.clicks[0].y, 24);
}

TEST_F(TesselTest, LabelsDrawTheirTextCentredAtTheTop)
{
    Page page;
    Frame(page);
    auto* label = new Tessel::CLabel();
    label->Create(&page, 3, 0, 0);
    label->SetText("WWWW");
    label->SetTextColor(RGB(0, 0, 0));
    label->SetBackgroundColor(RGB(255, 255, 255));
    label->Invalidate();
    pt::RunUntilIdle();
    int w = 0, h = 0;
    std::vector<uint32_t> pixels = pt::ReadWindowPixels(label->GetHandle(), &w, &h);
    ASSERT_EQ(w, 100);
    int left = w, right = -1, top = h;
    // Scans for black pixels, which are the text colour, to find the box around the drawn glyphs.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFF) == 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
            }
    ASSERT_GE(right, left);
    EXPECT_LT(top, 10);
    // The middle of the glyph box must lie within 3 pixels of x = 50, the centre of the 100-pixel
    // label.
    EXPECT_LE(std::abs((left + right) / 2 - 50), 3); // centred
}
