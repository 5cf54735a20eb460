/*
 * Moves pictures between encoded file bytes, an in-memory Image of ARGB pixels, and the pixel
 * levels of Direct3D resources. An Image can also carry palette indices. Files are read whole and
 * decoded by the image module. The Image can then be cropped, colour-keyed and resampled through
 * per-axis lists of weighted source taps. ReadLevel and WriteLevel convert it out of and into a
 * level's own format. P8 levels are indexed again on writing, and DXT1 levels are re-encoded
 * whole. Indexed images keep their indices, palette and matching ARGB pixels together through
 * every step, so either form can be used at the end.
 */
#include "d3dx8/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>

#include "d3d8/Formats.h"
#include "d3d8/Resources.h"
#include "image/Picture.h"
#include "kernel/Paths.h"

namespace platform::d3dx {
namespace {

// Any image format not listed here reports D3DFMT_UNKNOWN.
D3DFORMAT InfoFormat(image::PixelFormat f)
{
    switch (f) {
    case image::PixelFormat::P8:
        return D3DFMT_P8;
    case image::PixelFormat::L8:
        return D3DFMT_L8;
    case image::PixelFormat::A8L8:
        return D3DFMT_A8L8;
    case image::PixelFormat::R8G8B8:
        return D3DFMT_R8G8B8;
    case image::PixelFormat::X8R8G8B8:
        return D3DFMT_X8R8G8B8;
    case image::PixelFormat::A8R8G8B8:
        return D3DFMT_A8R8G8B8;
    case image::PixelFormat::R5G6B5:
        return D3DFMT_R5G6B5;
    case image::PixelFormat::X1R5G5B5:
        return D3DFMT_X1R5G5B5;
    case image::PixelFormat::A1R5G5B5:
        return D3DFMT_A1R5G5B5;
    case image::PixelFormat::A4R4G4B4:
        return D3DFMT_A4R4G4B4;
    }
    return D3DFMT_UNKNOWN;
}

// A decoded picture is always described as one 2D texture with a single level. The file format is
// cast straight across, so both enumerations must number their formats alike.
void FillInfo(const image::PictureInfo& p, D3DXIMAGE_INFO& info)
{
    info.Width = p.width;
    info.Height = p.height;
    info.Depth = 1;
    info.MipLevels = 1;
    info.Format = InfoFormat(p.pixelFormat);
    info.ResourceType = D3DRTYPE_TEXTURE;
    info.ImageFileFormat = static_cast<D3DXIMAGE_FILEFORMAT>(p.fileFormat);
}

struct Rgba {
    // The channel order matches Pack, which shifts c[0] into the top byte.
    float c[4]; // alpha, red, green, blue
};

Rgba Unpack(uint32_t p)
{
    return {{static_cast<float>(p >> 24), static_cast<float>((p >> 16) & 0xFF), static_cast<float>((p >> 8) & 0xFF),
             static_cast<float>(p & 0xFF)}};
}

// Each channel is clamped and rounded to nearest before packing, so 127.6 becomes 128, -3 becomes
// 0 and 300 becomes 255.
uint32_t Pack(const Rgba& v)
{
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        const float x = std::clamp(v.c[i], 0.0f, 255.0f);
        out = (out << 8) | static_cast<uint32_t>(std::floor(x + 0.5f));
    }
    return out;
}

// Weights of source samples for one destination sample along one axis.
struct Tap {
    uint32_t index;
    float weight;
};

// Area averaging when shrinking (box and triangle filters), linear interpolation when enlarging or for the
// linear filter, nearest sample for the point filter.
std::vector<std::vector<Tap>> AxisTaps(uint32_t from, uint32_t to, DWORD filter)
{
    std::vector<std::vector<Tap>> taps(to);
    const double scale = static_cast<double>(from) / to;
    for (uint32_t i = 0; i < to; ++i) {
        auto& t = taps[i];
        // A point sample is taken at each destination pixel's centre: floor((2i + 1) * from / (2 *
        // to)). Going from 4 to 2 picks sources 1 and 3. The 64-bit product keeps large sizes from
        // overflowing.
        if (filter == D3DX_FILTER_POINT) {
            t.push_back({static_cast<uint32_t>((uint64_t{2} * i + 1) * from / (uint64_t{2} * to)), 1.0f});
        } else if (filter == D3DX_FILTER_LINEAR || to >= from) {
            // This aligns pixel centres, and edge samples are clamped. Going from 2 to 4, i = 0
            // gives x = -0.25, so both taps land on source 0 with weights 0.25 and 0.75.
            const double x = (i + 0.5) * scale - 0.5;
            const double x0 = std::floor(x);
            const double f = x - x0;
            const auto clampIndex = [from](double v) {
                return static_cast<uint32_t>(std::clamp(v, 0.0, static_cast<double>(from - 1)));
            };
            t.push_back({clampIndex(x0), static_cast<float>(1.0 - f)});
            if (f > 0) t.push_back({clampIndex(x0 + 1), static_cast<float>(f)});
        } else {
            // Each source pixel is weighted by how much of the destination span [i * scale, (i +
            // 1) * scale) it covers. Going from 3 to 2, output 0 takes source 0 at 2/3 and source
            // 1 at 1/3. The weights always sum to 1.
            const double start = i * scale, end = (i + 1) * scale;
            for (uint32_t k = static_cast<uint32_t>(std::floor(start)); k < from && k < end; ++k) {
                const double cover = std::min<double>(end, k + 1) - std::max<double>(start, k);
                if (cover > 0) t.push_back({k, static_cast<float>(cover / scale)});
            }
        }
    }
    return taps;
}

// Grey pictures map their grey levels to indices; others get a palette of their own colours when there are at
// most 256 of them.
bool MakeIndexed(Image& image)
{
    // The image counts as grey only if every pixel is opaque with equal red, green and blue.
    image.indices.assign(image.argb.size(), 0);
    bool grey = true;
    for (uint32_t p : image.argb) {
        const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (r != g || g != b || (p >> 24) != 0xFF) grey = false;
    }
    // Palette entries that are not used stay opaque black.
    image.palette.assign(256, 0xFF000000u);
    if (grey) {
        for (uint32_t i = 0; i < 256; ++i) image.palette[i] = 0xFF000000u | i << 16 | i << 8 | i;
        for (size_t i = 0; i < image.argb.size(); ++i) image.indices[i] = static_cast<uint8_t>(image.argb[i] & 0xFF);
    } else {
        // Colours are numbered in the order they are first met. The 257th distinct colour returns
        // false without setting image.indexed.
        std::map<uint32_t, uint8_t> colours;
        for (size_t i = 0; i < image.argb.size(); ++i) {
            auto it = colours.find(image.argb[i]);
            if (it == colours.end()) {
                if (colours.size() == 256) return false;
                const auto index = static_cast<uint8_t>(colours.size());
                it = colours.emplace(image.argb[i], index).first;
                image.palette[index] = image.argb[i];
            }
            image.indices[i] = it->second;
        }
    }
    image.indexed = true;
    return true;
}

uint32_t FromPaletteEntry(const PALETTEENTRY& e)
{
    // peFlags supplies the alpha byte.
    return uint32_t{e.peFlags} << 24 | uint32_t{e.peRed} << 16 | uint32_t{e.peGreen} << 8 | e.peBlue;
}

bool RectInside(const RECT& r, uint32_t width, uint32_t height)
{
    // Right and bottom are exclusive. Empty or reversed rectangles are refused. The left >= 0 and
    // left < right tests make the unsigned casts of right and bottom meaningful.
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           static_cast<uint32_t>(r.right) <= width && static_cast<uint32_t>(r.bottom) <= height;
}

} // namespace

// Only reads the header description. Null or empty data fails before the image module is called.
bool ReadImageInfo(const void* data, size_t size, D3DXIMAGE_INFO& info)
{
    image::PictureInfo p;
    if (!data || size == 0 || !image::ReadPictureInfo(data, size, p)) return false;
    FillInfo(p, info);
    return true;
}

bool DecodeImage(const void* data, size_t size, Image& out, D3DXIMAGE_INFO* info)
{
    image::Picture picture;
    if (!data || size == 0 || !image::DecodePicture(data, size, picture)) return false;
    if (info) FillInfo(picture.info, *info);
    out.width = picture.info.width;
    out.height = picture.info.height;
    out.argb = std::move(picture.pixels);
    // Only P8 pictures keep their indices. Their palette is resized to exactly 256 entries,
    // padding with opaque black, so any byte index finds an entry.
    out.indexed = picture.info.pixelFormat == image::PixelFormat::P8;
    out.indices = std::move(picture.indices);
    out.palette = std::move(picture.palette);
    if (out.indexed && out.palette.size() != 256) out.palette.resize(256, 0xFF000000u);
    return true;
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes)
{
    if (!path) return false;
    // The path is resolved by the kernel's path rules before opening. The caller's bytes are left
    // untouched if the file does not open.
    const std::string resolved = kernel::ResolvePath(path);
    FILE* f = std::fopen(resolved.c_str(), "rb");
    if (!f) return false;
    bytes.clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    // Data read before an error stays in bytes, but the error makes the result false.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool Crop(const Image& in, const RECT* rect, Image& out)
{
    // With no rectangle the whole image is copied.
    if (!rect) {
        out = in;
        return true;
    }
    if (!RectInside(*rect, in.width, in.height)) return false;
    out = Image{};
    out.width = static_cast<uint32_t>(rect->right - rect->left);
    out.height = static_cast<uint32_t>(rect->bottom - rect->top);
    out.indexed = in.indexed;
    out.palette = in.palette;
    out.argb.resize(size_t{out.width} * out.height);
    if (in.indexed) out.indices.resize(out.argb.size());
    for (uint32_t y = 0; y < out.height; ++y) {
        // Indices are copied with the same offsets as the ARGB pixels because both are stored one
        // element per pixel.
        const size_t from = size_t{rect->top + y} * in.width + rect->left, to = size_t{y} * out.width;
        std::copy_n(in.argb.begin() + from, out.width, out.argb.begin() + to);
        if (in.indexed) std::copy_n(in.indices.begin() + from, out.width, out.indices.begin() + to);
    }
    return true;
}

void ApplyColourKey(Image& image, D3DCOLOR key)
{
    // A key of 0 means no colour key. Otherwise only an exact match, alpha included, becomes
    // transparent black. Palette entries are keyed too, so indices keep pointing at matching
    // colours.
    if (key == 0) return;
    for (uint32_t& p : image.argb)
        if (p == key) p = 0;
    if (image.indexed)
        for (uint32_t& p : image.palette)
            if (p == key) p = 0;
}

bool ValidFilter(DWORD filter, DWORD fallback, DWORD& out)
{
    // D3DX_DEFAULT takes the caller's fallback. Only the low 16 bits pick the filter and the flag
    // bits above are dropped. Kinds outside NONE to BOX are refused.
    if (filter == D3DX_DEFAULT) filter = fallback;
    const DWORD kind = filter & 0xFFFF;
    if (kind < D3DX_FILTER_NONE || kind > D3DX_FILTER_BOX) return false;
    out = kind;
    return true;
}

Image Resample(const Image& in, uint32_t width, uint32_t height, DWORD filter)
{
    Image out;
    out.width = width;
    out.height = height;
    out.indexed = in.indexed;
    out.palette = in.palette;
    out.argb.assign(size_t{width} * height, 0);
    if (in.indexed) out.indices.assign(out.argb.size(), 0);
    // Without filtering, or at the same size, the overlapping top-left area is copied. Anything
    // beyond it stays 0, which is transparent black or index 0.
    if (filter == D3DX_FILTER_NONE || (width == in.width && height == in.height)) {
        const uint32_t w = std::min(width, in.width), h = std::min(height, in.height);
        for (uint32_t y = 0; y < h; ++y) {
            std::copy_n(in.argb.begin() + size_t{y} * in.width, w, out.argb.begin() + size_t{y} * width);
            if (in.indexed)
                std::copy_n(in.indices.begin() + size_t{y} * in.width, w, out.indices.begin() + size_t{y} * width);
        }
        return out;
    }
    // Palette indices cannot be mixed: they are always taken from the nearest source pixel.
    const DWORD kind = in.indexed ? D3DX_FILTER_POINT : filter;
    const auto xs = AxisTaps(in.width, width, kind), ys = AxisTaps(in.height, height, kind);
    // Output rows are made one at a time from their source rows, each scaled across as it is needed. The two
    // source rows scaled last are kept, which is all an output row can share with the one above: enlarging
    // reads the same two source rows for several output rows, shrinking shares at most one between
    // neighbours. So the work stays one scaling per source row, and no whole picture of floating-point pixels
    // is ever held (it took 500 MB to make a 6000 x 4000 photograph into an 8192 x 4096 texture).
    struct ScaledRow {
        // UINT32_MAX marks a slot that holds no row yet.
        uint32_t source = UINT32_MAX;
        std::vector<Rgba> pixels;
    };
    ScaledRow recent[2]; // the most recently used first
    auto scaled = [&](uint32_t y) -> const std::vector<Rgba>& {
        if (recent[0].source == y) return recent[0].pixels;
        // On a miss the older slot, now at the front after the swap, is rescaled. The newest row
        // moves to the back.
        std::swap(recent[0], recent[1]);
        if (recent[0].source == y) return recent[0].pixels;
        recent[0].source = y;
        recent[0].pixels.resize(width);
        for (uint32_t x = 0; x < width; ++x) {
            Rgba sum{};
            for (const Tap& t : xs[x]) {
                const Rgba v = Unpack(in.argb[size_t{y} * in.width + t.index]);
                for (int c = 0; c < 4; ++c) sum.c[c] += v.c[c] * t.weight;
            }
            recent[0].pixels[x] = sum;
        }
        return recent[0].pixels;
    };
    std::vector<Rgba> row(width);
    for (uint32_t y = 0; y < height; ++y) {
        // The row accumulates weighted sums, so it starts from zero for each output row.
        std::fill(row.begin(), row.end(), Rgba{});
        for (const Tap& t : ys[y]) {
            const std::vector<Rgba>& source = scaled(t.index);
            for (uint32_t x = 0; x < width; ++x)
                for (int c = 0; c < 4; ++c) row[x].c[c] += source[x].c[c] * t.weight;
        }
        for (uint32_t x = 0; x < width; ++x) {
            out.argb[size_t{y} * width + x] = Pack(row[x]);
            if (in.indexed)
                out.indices[size_t{y} * width + x] = in.indices[size_t{ys[y][0].index} * in.width + xs[x][0].index];
        }
    }
    return out;
}

bool ReadLevel(const d3d::PixelLevel& level, const RECT* rect, const PALETTEENTRY* palette, Image& out)
{
    RECT whole{0, 0, static_cast<LONG>(level.Width()), static_cast<LONG>(level.Height())};
    const RECT r = rect ? *rect : whole;
    if (!RectInside(r, level.Width(), level.Height())) return false;
    out = Image{};
    out.width = static_cast<uint32_t>(r.right - r.left);
    out.height = static_cast<uint32_t>(r.bottom - r.top);
    out.argb.resize(size_t{out.width} * out.height);
    std::vector<uint32_t> colours;
    if (level.Format() == D3DFMT_P8) {
        out.indexed = true;
        out.palette.resize(256);
        // A P8 level read without a palette gets a grey ramp with index i as grey level i.
        for (uint32_t i = 0; i < 256; ++i)
            out.palette[i] = palette ? FromPaletteEntry(palette[i]) : (0xFF000000u | i << 16 | i << 8 | i);
        out.indices.resize(out.argb.size());
    }
    for (uint32_t y = 0; y < out.height; ++y) {
        d3d::ReadRow(level.Format(), level.Bytes(), level.Pitch(), static_cast<uint32_t>(r.left),
                     static_cast<uint32_t>(r.top) + y, out.width, out.argb.data() + size_t{y} * out.width,
                     out.indexed ? out.palette.data() : nullptr);
        // P8 has one byte per pixel, so the indices are the level's raw bytes at r.left.
        if (out.indexed)
            std::copy_n(level.Bytes() + size_t{r.top + y} * level.Pitch() + r.left, out.width,
                        out.indices.begin() + size_t{y} * out.width);
    }
    return true;
}

bool WriteLevel(d3d::PixelLevel& level, const RECT* rect, const Image& image)
{
    RECT whole{0, 0, static_cast<LONG>(level.Width()), static_cast<LONG>(level.Height())};
    const RECT r = rect ? *rect : whole;
    if (!RectInside(r, level.Width(), level.Height())) return false;
    // The image must be exactly the rectangle's size. No scaling happens here.
    if (image.width != static_cast<uint32_t>(r.right - r.left) || image.height != static_cast<uint32_t>(r.bottom - r.top))
        return false;
    switch (level.Format()) {
    case D3DFMT_P8: {
        Image indexed = image;
        // An image that is already indexed is written as it stands. Otherwise a copy is indexed,
        // and more than 256 colours fails the write.
        if (!indexed.indexed && !MakeIndexed(indexed)) return false;
        for (uint32_t y = 0; y < image.height; ++y)
            std::copy_n(indexed.indices.begin() + size_t{y} * image.width, image.width,
                        level.Bytes() + size_t{r.top + y} * level.Pitch() + r.left);
        break;
    }
    case D3DFMT_DXT1: {
        // Blocks are re-encoded whole: decode the level, put the rectangle in, encode it all again.
        Image all;
        if (!ReadLevel(level, nullptr, nullptr, all)) return false;
        for (uint32_t y = 0; y < image.height; ++y)
            std::copy_n(image.argb.begin() + size_t{y} * image.width, image.width,
                        all.argb.begin() + size_t{r.top + y} * all.width + r.left);
        d3d::EncodeDxt1(all.argb.data(), all.width, all.width, all.height, level.Bytes(), level.Pitch());
        break;
    }
    default:
        for (uint32_t y = 0; y < image.height; ++y)
            d3d::WriteRow(level.Format(), level.Bytes(), level.Pitch(), static_cast<uint32_t>(r.left),
                          static_cast<uint32_t>(r.top) + y, image.width, image.argb.data() + size_t{y} * image.width);
        break;
    }
    // Only reached after a successful write. Every failing path returns before the level is
    // marked.
    level.MarkChanged();
    return true;
}

} // namespace platform::d3dx
