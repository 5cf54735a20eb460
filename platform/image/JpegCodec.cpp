// JPEG through libjpeg-turbo: baseline and progressive, colour and greyscale. CMYK pictures are refused.
//
// libjpeg reports errors by longjmp. The function holding setjmp keeps no object with a destructor, and every
// buffer lives in the caller's frames, which the jump never crosses.
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

#include "image/Codecs.h"

namespace platform::image::detail {
namespace {

// Progressive pictures keep all their coefficients in memory; beyond this the decoder gives up instead of
// taking the machine's memory (a 2400 x 600 level picture needs about 5 MB).
constexpr long kMaxDecoderMemory = 256L << 20;

struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX + 8];
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    std::snprintf(errors->message, sizeof errors->message, "JPEG: %s", text);
    std::longjmp(errors->jump, 1);
}

// libjpeg only warns about damaged entropy data and goes on inventing pixels for the rest of the picture.
// A damaged or cut-off picture is a failure here, as it is for the other formats, so those warnings stop it.
void OnJpegMessage(j_common_ptr cinfo, int level) {
    if (level != -1) return;
    switch (cinfo->err->msg_code) {
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_HIT_MARKER:
        OnJpegError(cinfo);
    default:
        break;
    }
}

void OnJpegOutput(j_common_ptr) {}

// A sequential Huffman-coded picture spends at least one bit on every 8 x 8 block of every component (in
// fact two: a DC code and an end-of-block code), and libjpeg decodes it row by row as the data comes, so a
// picture whose data cannot hold its blocks would only fail once its whole canvas had been made. It is refused
// from its header instead. Progressive pictures need no such test: libjpeg reads all their data before the
// first row comes out, and the canvas is made only after that. Arithmetic coding can spend much less than a
// bit on a block, so for it only the limits on the size hold.
bool CanHoldItsBlocks(const jpeg_decompress_struct& cinfo) {
    if (cinfo.progressive_mode || cinfo.arith_code) return true;
    uint64_t blocks = 0;
    for (int i = 0; i < cinfo.num_components; ++i)
        blocks += uint64_t{cinfo.comp_info[i].width_in_blocks} * cinfo.comp_info[i].height_in_blocks;
    return blocks / 8 <= cinfo.src->bytes_in_buffer;
}

struct JpegJob {
    const uint8_t* data;
    size_t size;
    bool decode;
    Picture* picture;
};

// Everything between setjmp and the last libjpeg call. Returns false when libjpeg gave up.
bool RunJpeg(jpeg_decompress_struct* cinfo, JpegErrors* errors, JpegJob* job) {
    if (setjmp(errors->jump)) return false;

    jpeg_create_decompress(cinfo);
    cinfo->mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_mem_src(cinfo, job->data, static_cast<unsigned long>(job->size));
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
        std::snprintf(errors->message, sizeof errors->message, "JPEG: no picture in the data");
        return false;
    }

    Picture& picture = *job->picture;
    PictureInfo& info = picture.info;
    info.width = cinfo->image_width;
    info.height = cinfo->image_height;
    info.fileFormat = FileFormat::Jpeg;
    info.hasAlpha = false;
    info.paletteColours = 0;
    if (cinfo->jpeg_color_space == JCS_GRAYSCALE && cinfo->num_components == 1) {
        info.pixelFormat = PixelFormat::L8;
        info.bitsPerPixel = 8;
    } else if ((cinfo->jpeg_color_space == JCS_YCbCr || cinfo->jpeg_color_space == JCS_RGB) &&
               cinfo->num_components == 3) {
        info.pixelFormat = PixelFormat::R8G8B8;
        info.bitsPerPixel = 24;
    } else {
        std::snprintf(errors->message, sizeof errors->message,
                      "JPEG: CMYK and other colour spaces are not supported");
        return false;
    }
    if (!WithinPictureLimits(info.width, info.height)) {
        std::snprintf(errors->message, sizeof errors->message, "JPEG: picture is too large");
        return false;
    }
    if (!job->decode) return true;
    if (!CanHoldItsBlocks(*cinfo)) {
        std::snprintf(errors->message, sizeof errors->message, "JPEG: data is too short for the picture's size");
        return false;
    }

    cinfo->out_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_width != info.width || cinfo->output_height != info.height ||
        cinfo->output_components != 4) {
        std::snprintf(errors->message, sizeof errors->message, "JPEG: unexpected output layout");
        return false;
    }
    AllocatePixels(picture);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row =
            reinterpret_cast<JSAMPROW>(picture.pixels.data() + size_t{cinfo->output_scanline} * info.width);
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

} // namespace

bool ReadJpeg(const uint8_t* data, size_t size, bool decode, Picture& picture, std::string& reason) {
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.emit_message = OnJpegMessage;
    errors.manager.output_message = OnJpegOutput;
    JpegJob job{data, size, decode, &picture};
    bool ok = false;
    try {
        ok = RunJpeg(&cinfo, &errors, &job);
    } catch (const std::bad_alloc&) {
        std::snprintf(errors.message, sizeof errors.message, "JPEG: out of memory");
    }
    jpeg_destroy_decompress(&cinfo);
    if (!ok) return Fail(reason, errors.message);
    return true;
}

} // namespace platform::image::detail
