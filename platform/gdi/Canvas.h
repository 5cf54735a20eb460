#pragma once
// A view of 32-bit pixels that drawing works on: bitmaps, DIB sections (top-down or bottom-up) and window
// surfaces all look the same from here.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::gdi {

struct Canvas {
    uint32_t* top = nullptr; // the first pixel of the top row
    ptrdiff_t stride = 0;    // pixels from one row to the row below; negative for bottom-up memory
    int width = 0;
    int height = 0;

    uint32_t* Row(int y) const { return top + y * stride; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Pixels owned in top-down order: the surface of a top-level window.
struct PixelBuffer {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    // Set by every drawing call that reaches the buffer, cleared by the one who shows it.
    bool dirty = false;

    void Resize(int w, int h)
    {
        width = w > 0 ? w : 0;
        height = h > 0 ? h : 0;
        pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        dirty = true;
    }
    Canvas View() { return Canvas{pixels.data(), width, width, height}; }
};

// COLORREF (0x00BBGGRR) and pixels (0x00RRGGBB) have red and blue swapped.
constexpr uint32_t PixelFromColour(uint32_t colour)
{
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}
constexpr uint32_t ColourFromPixel(uint32_t pixel)
{
    return ((pixel & 0xFF) << 16) | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF);
}

} // namespace platform::gdi
