// PNG through libpng: every colour type and bit depth, transparency chunks and interlacing. Palettized
// pictures keep their palette (with the alpha of the transparency chunk) and the index of every pixel.
//
// libpng reports errors by longjmp. The functions between setjmp and libpng's calls hold no object with a
// destructor, and everything that owns memory lives in the caller's frames, which the jump never crosses.
#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <png.h>
#include <vector>

#include "image/Codecs.h"

namespace platform::image::detail {
namespace {

// The deflate format cannot shrink data by more than about 1032 to 1; a picture that claims more pixels than
// its compressed bytes can hold is refused before its rows are allocated.
constexpr uint64_t kMaxDeflateRatio = 1032;
// Text, colour profile and other ancillary chunks are only skipped past, but libpng still keeps them: at most
// this many, and none that decompresses to more than kMaxChunkBytes.
constexpr png_uint_32 kMaxKeptChunks = 128;
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{8} << 20;

struct PngJob {
    const uint8_t* data;
    size_t size;
    size_t position;
    bool decode;
    Picture* picture;
    std::vector<png_bytep>* rows;
    char message[160];
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "PNG: %s", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngRead(png_structp png, png_bytep out, size_t length) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (length > job->size - job->position) png_error(png, "data is truncated");
    std::memcpy(out, job->data + job->position, length);
    job->position += length;
}

void Describe(png_structp png, png_infop info, PictureInfo& out) {
    const int colourType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool transparent = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    out.fileFormat = FileFormat::Png;
    out.bitsPerPixel = static_cast<uint8_t>(depth * png_get_channels(png, info));
    out.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparent;
    out.paletteColours = 0;
    switch (colourType) {
    case PNG_COLOR_TYPE_PALETTE: {
        out.pixelFormat = PixelFormat::P8;
        png_colorp palette = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &palette, &count);
        out.paletteColours = static_cast<uint16_t>(count);
        break;
    }
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        out.pixelFormat = out.hasAlpha ? PixelFormat::A8L8 : PixelFormat::L8;
        break;
    default:
        out.pixelFormat = out.hasAlpha ? PixelFormat::A8R8G8B8 : PixelFormat::R8G8B8;
        break;
    }
}

// Everything between setjmp and the last libpng call. Returns false when libpng gave up.
bool RunPng(png_structp png, png_infop info, PngJob* job) {
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_cache_max(png, kMaxKeptChunks);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_read_fn(png, job, OnPngRead);
    png_read_info(png, info);
    Picture& picture = *job->picture;
    Describe(png, info, picture.info);
    // libpng's user limits hold each side; the pixel count is ours to check.
    if (!WithinPictureLimits(picture.info.width, picture.info.height)) png_error(png, "picture is too large");
    if (!job->decode) return true;

    const uint64_t rawBytes =
        (uint64_t{picture.info.width} * picture.info.bitsPerPixel + 15) / 8 * picture.info.height;
    if (rawBytes / kMaxDeflateRatio > job->size) png_error(png, "picture is larger than its data can hold");

    const bool palettized = picture.info.pixelFormat == PixelFormat::P8;
    if (palettized) {
        png_set_packing(png);
    } else {
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        const bool alphaChannel = picture.info.hasAlpha;
        if constexpr (std::endian::native == std::endian::little) {
            png_set_bgr(png);
            if (!alphaChannel) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        } else {
            png_set_swap_alpha(png);
            if (!alphaChannel) png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
        }
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const uint32_t width = picture.info.width;
    const size_t rowBytes = palettized ? width : size_t{width} * 4;
    if (png_get_rowbytes(png, info) != rowBytes) png_error(png, "unexpected row layout");

    AllocatePixels(picture);
    job->rows->resize(picture.info.height);
    png_bytep base = palettized ? picture.indices.data() : reinterpret_cast<png_bytep>(picture.pixels.data());
    for (uint32_t y = 0; y < picture.info.height; ++y)
        (*job->rows)[y] = base + y * rowBytes;
    png_read_image(png, job->rows->data());
    png_read_end(png, nullptr);

    if (palettized) {
        png_colorp colours = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &colours, &count);
        png_bytep alpha = nullptr;
        int alphaCount = 0;
        if (png_get_valid(png, info, PNG_INFO_tRNS)) png_get_tRNS(png, info, &alpha, &alphaCount, nullptr);
        for (int i = 0; i < count && i < 256; ++i) {
            const uint32_t a = i < alphaCount ? alpha[i] : 0xFF;
            picture.palette[i] = Argb(a, colours[i].red, colours[i].green, colours[i].blue);
        }
        for (size_t i = 0; i < picture.indices.size(); ++i)
            picture.pixels[i] = picture.palette[picture.indices[i]];
    }
    return true;
}

// libpng only warns about an ancillary chunk longer than its limit and then allocates all of it, so a few
// bytes that declare a text chunk of gigabytes would have it ask for that much. Every chunk libpng is going
// to read (up to the first image data for the information alone, up to the end chunk otherwise) must fit in
// what is left of the data.
bool ChunksFitTheData(const uint8_t* data, size_t size, bool decode) {
    constexpr size_t kSignature = 8, kHeader = 8, kChecksum = 4;
    if (size < kSignature) return true; // libpng refuses it itself
    size_t at = kSignature;
    while (size - at >= kHeader) {
        const uint32_t length = uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 |
                                uint32_t{data[at + 2]} << 8 | data[at + 3];
        const char* type = reinterpret_cast<const char*>(data + at + 4);
        at += kHeader;
        if (length > size - at) return false;
        if (std::memcmp(type, "IEND", 4) == 0 || (!decode && std::memcmp(type, "IDAT", 4) == 0)) return true;
        at += length;
        at += std::min(kChecksum, size - at);
    }
    return true;
}

} // namespace

bool ReadPng(const uint8_t* data, size_t size, bool decode, Picture& picture, std::string& reason) {
    PngJob job{data, size, 0, decode, &picture, nullptr, "PNG: cannot start the decoder"};
    std::vector<png_bytep> rows;
    job.rows = &rows;
    if (!ChunksFitTheData(data, size, decode))
        return Fail(reason, "PNG: a chunk is longer than the data");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnPngError, OnPngWarning);
    if (png == nullptr) return Fail(reason, job.message);
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    try {
        ok = info != nullptr && RunPng(png, info, &job);
    } catch (const std::bad_alloc&) {
        std::snprintf(job.message, sizeof job.message, "PNG: out of memory");
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) return Fail(reason, job.message);
    return true;
}

} // namespace platform::image::detail
