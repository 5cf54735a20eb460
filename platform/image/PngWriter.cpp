// PNG files of 24-bit pictures, for screenshots: written in memory through libpng's write callbacks.
#include <png.h>

#include "image/Picture.h"

namespace platform::image {
namespace {

// libpng's write callback: WriteRows registers the output vector as the io pointer, so each block
// libpng produces is appended and the file grows in the order libpng writes it.
void Append(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The output is already in memory, so there is nothing to flush.
void Flush(png_structp) {}

// libpng reports errors by longjmp: nothing with a destructor lives in this function.
bool WriteRows(std::vector<uint8_t>& file, png_bytep* rows, uint32_t width, uint32_t height)
{
    // No error functions are given, so libpng's default error handling longjmps back to the setjmp
    // below when writing fails.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero only when libpng gives up later; both structures are then released
    // and false returned, leaving any partial bytes in file for EncodePng to clear.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &file, Append, Flush);
    // 8-bit RGB without interlacing matches the rows EncodePng packs at 3 bytes per pixel.
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool EncodePng(const uint32_t* pixels, uint32_t width, uint32_t height, size_t rowPitch,
               std::vector<uint8_t>& file)
{
    file.clear();
    // Each source row must span at least width * 4 bytes, so reading a row never runs into the
    // next one.
    if (!pixels || width == 0 || height == 0 || rowPitch < size_t{width} * 4) return false;
    std::vector<png_byte> rgb(size_t{width} * height * 3);
    std::vector<png_bytep> rows(height);
    for (uint32_t y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + y * rowPitch);
        // Rows are packed without padding: with width 2, row 1 starts at byte 6.
        png_bytep out = rgb.data() + size_t{y} * width * 3;
        rows[y] = out;
        for (uint32_t x = 0; x < width; ++x) {
            // Red comes from bits 16 to 23, green from 8 to 15 and blue from 0 to 7. The top byte
            // is dropped, so 0x80FF4020 becomes FF 40 20.
            out[x * 3] = static_cast<png_byte>(row[x] >> 16);
            out[x * 3 + 1] = static_cast<png_byte>(row[x] >> 8);
            out[x * 3 + 2] = static_cast<png_byte>(row[x]);
        }
    }
    if (WriteRows(file, rows.data(), width, height)) return true;
    // Partial output is discarded, so a failure leaves file empty.
    file.clear();
    return false;
}

} // namespace platform::image
