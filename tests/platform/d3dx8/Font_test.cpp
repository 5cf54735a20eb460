// D3DX fonts: text drawn into the back buffer in its rectangle and colour, measured with DT_CALCRECT, aligned and
// clipped by DrawText's flags. Relations between results, not one face's pixels.
#include "platform/d3d8/D3DTestSupport.h"

#include <cstring>

#include "d3dx8.h"

using namespace d3dtest;

namespace {

ID3DXFont* ArialFont(IDirect3DDevice8* device)
{
    LOGFONTA lf{};
    lf.lfHeight = 20;
    lf.lfWeight = 600;
    std::strcpy(lf.lfFaceName, "Arial");
    ID3DXFont* font = nullptr;
    EXPECT_EQ(D3DXCreateFontIndirect(device, &lf, &font), D3D_OK);
    return font;
}

struct Ink {
    int count = 0, left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

// Pixels that are not the background, and their bounding box.
Ink FindInk(const std::vector<uint32_t>& frame, UINT width, uint32_t background)
{
    Ink ink;
    for (size_t i = 0; i < frame.size(); ++i) {
        if (frame[i] == background) continue;
        const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
        ++ink.count;
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
    }
    return ink;
}

std::vector<uint32_t> Draw(Device& device, ID3DXFont* font, const char* text, RECT rect, DWORD format, D3DCOLOR colour)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    font->DrawTextA(text, -1, &rect, format, colour);
    device->EndScene();
    return device.Frame();
}

} // namespace

TEST(D3DXFont, DrawsInItsRectangleAndColour)
{
    Device device(200, 60);
    ASSERT_TRUE(device);
    ID3DXFont* font = ArialFont(device.get());
    ASSERT_NE(font, nullptr);
    LOGFONTA back{};
    font->GetLogFont(&back);
    EXPECT_STREQ(back.lfFaceName, "Arial");

    RECT measure{2, 4, 200, 60};
    const int height = font->DrawTextA("60 fps", -1, &measure, DT_CALCRECT, 0xFF2ABC34);
    EXPECT_GE(height, 18);
    EXPECT_LE(height, 26);
    EXPECT_EQ(measure.bottom - measure.top, height);
    EXPECT_GT(measure.right - measure.left, 30);

    const auto frame = Draw(device, font, "60 fps", RECT{2, 4, 200, 60}, 0, 0xFF2ABC34);
    const Ink ink = FindInk(frame, 200, 0xFF000000);
    EXPECT_GT(ink.count, 40);
    EXPECT_GE(ink.left, 2);
    EXPECT_GE(ink.top, 4);
    EXPECT_LE(ink.right, measure.right + 1);
    EXPECT_LE(ink.bottom, measure.bottom);
    // Fully covered pixels have the text colour.
    EXPECT_GT(CountIf(frame, [](uint32_t p) { return p == 0xFF2ABC34; }), 10);

    // A transparent colour draws nothing; outside a scene nothing is drawn either.
    EXPECT_EQ(FindInk(Draw(device, font, "60 fps", RECT{2, 4, 200, 60}, 0, 0x002ABC34), 200, 0xFF000000).count, 0);
    font->Release();
}

TEST(D3DXFont, AlignsAndClips)
{
    Device device(200, 60);
    ASSERT_TRUE(device);
    ID3DXFont* font = ArialFont(device.get());
    ASSERT_NE(font, nullptr);
    const RECT box{0, 0, 200, 60};
    const Ink left = FindInk(Draw(device, font, "III", box, DT_SINGLELINE | DT_VCENTER, 0xFFFFFFFF), 200, 0xFF000000);
    const Ink centre =
        FindInk(Draw(device, font, "III", box, DT_SINGLELINE | DT_VCENTER | DT_CENTER, 0xFFFFFFFF), 200, 0xFF000000);
    const Ink right =
        FindInk(Draw(device, font, "III", box, DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, 0xFFFFFFFF), 200, 0xFF000000);
    EXPECT_LT(left.left, 10);
    EXPECT_NEAR((centre.left + centre.right) / 2, 100, 4);
    EXPECT_GT(right.right, 190);
    EXPECT_GT(right.bottom, left.bottom) << "bottom alignment sits lower than vertical centring";
    EXPECT_EQ(left.count, centre.count);

    // Clipped to a rectangle narrower than the text, unless DT_NOCLIP.
    const Ink clipped = FindInk(Draw(device, font, "WWWW", RECT{0, 0, 12, 60}, 0, 0xFFFFFFFF), 200, 0xFF000000);
    EXPECT_LE(clipped.right, 11);
    const Ink spilled =
        FindInk(Draw(device, font, "WWWW", RECT{0, 0, 12, 60}, DT_NOCLIP, 0xFFFFFFFF), 200, 0xFF000000);
    EXPECT_GT(spilled.right, 30);

    // Two lines are twice as tall as one.
    RECT one{0, 0, 200, 60}, two{0, 0, 200, 60};
    const int h1 = font->DrawTextA("A", -1, &one, DT_CALCRECT, 0xFFFFFFFF);
    const int h2 = font->DrawTextA("A\nB", -1, &two, DT_CALCRECT, 0xFFFFFFFF);
    EXPECT_EQ(h2, 2 * h1);
    font->Release();
}
