#!/usr/bin/python3
"""Writes the seeds that declare sizes at and beyond the picture decoders' limits (16384 pixels on a side,
64 M pixels in all) into the bitmap, picture and texture corpora.

Every format and compression gets a file a pixel too wide, a file a row too many for the pixel count, and a
file at the limit whose data is far too short for it: the inputs that once made a decoder allocate hundreds of
megabytes for a few bytes. Run once by hand; the results are committed. PNG and JPEG seeds are the test
fixtures with a new size in their headers.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.normpath(os.path.join(HERE, "../../tests/platform/image/fixtures"))

WIDE = 16385          # one pixel wider than a side may be
SQUARE = 8192         # SQUARE x SQUARE is exactly the pixel limit


def bmp(width, height, bits, compression, pixels, file_header=True, os2=False, colours=0):
    if os2:
        info = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixels), 0, 0, colours, 0)
    if compression == 3:
        masks = [0xF800, 0x07E0, 0x001F] if bits == 16 else [0xFF0000, 0xFF00, 0xFF]
        info += struct.pack("<III", *masks)
    if bits <= 8:
        entries = colours or 1 << bits
        info += bytes((i * 40) & 0xFF for i in range(entries) for _ in range(3 if os2 else 4))
    if not file_header:
        return info + pixels
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, 14 + len(info)) + info + pixels


def tga(width, height, rle, pixels):
    return struct.pack("<BBBHHBHHHHBB", 0, 0, 10 if rle else 2, 0, 0, 0, 0, 0, width, height, 24, 0x20) + pixels


def fixture(name):
    with open(os.path.join(FIXTURES, name), "rb") as f:
        return bytearray(f.read())


def png(name, width, height):
    data = fixture(name)
    data[16:24] = struct.pack(">II", width, height)
    data[29:33] = struct.pack(">I", zlib.crc32(bytes(data[12:29])))
    return bytes(data)


def jpeg(name, width, height):
    data = fixture(name)
    for i in range(2, len(data) - 8):
        if data[i] == 0xFF and data[i + 1] in (0xC0, 0xC2):
            data[i + 5:i + 9] = struct.pack(">HH", height, width)
            return bytes(data)
    raise ValueError(name + " has no start of frame")


END = bytes([0, 1])                  # RLE: end of bitmap
RUN = bytes([0x87, 10, 20, 30])      # TGA: one run packet of eight pixels


def bitmaps():
    """Bitmap seeds, each usable with and without the 14-byte file header (as .dib without it)."""
    return {
        "size_rle8_12552x7936": bmp(12552, 7936, 8, 1, END, colours=1),
        "size_rle8_8192x8193": bmp(SQUARE, SQUARE + 1, 8, 1, END, colours=1),
        "size_rle8_at_limit_short": bmp(SQUARE, SQUARE, 8, 1, bytes([255, 1, 0, 0]) + END, colours=1),
        "size_rle4_at_limit_short": bmp(SQUARE, SQUARE, 4, 2, bytes([255, 0x12]) + END, colours=2),
        "size_24_16385_wide": bmp(WIDE, 1, 24, 0, bytes(12)),
        "size_8_at_limit_short": bmp(SQUARE, SQUARE, 8, 0, bytes(16), colours=2),
        "size_bitfields32_8192x8193": bmp(SQUARE, SQUARE + 1, 32, 3, bytes(16)),
        "size_os2_8192x8193": bmp(SQUARE, SQUARE + 1, 24, 0, bytes(12), os2=True),
    }


def write(corpus, name, data):
    folder = os.path.join(HERE, corpus)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    for name, data in bitmaps().items():
        write("bitmap", name + ".bmp", data)
        write("bitmap", name + ".dib", data[14:])
        write("picture", name + ".bmp", data)
    others = {
        "size_tga_16385_wide.tga": tga(WIDE, 1, False, bytes(12)),
        "size_tga_at_limit_short.tga": tga(SQUARE, SQUARE, False, bytes(12)),
        "size_tga_rle_8192x8193.tga": tga(SQUARE, SQUARE + 1, True, RUN),
        "size_tga_rle_at_limit_short.tga": tga(SQUARE, SQUARE, True, RUN),
        "size_png_16385_wide.png": png("png_rgb.png", WIDE, 1),
        "size_png_8192x8193.png": png("png_rgb.png", SQUARE, SQUARE + 1),
        "size_png_grey1_at_limit_short.png": png("png_grey1.png", SQUARE, SQUARE),
        "size_jpeg_16385_wide.jpg": jpeg("jpeg_baseline.jpg", WIDE, 8),
        "size_jpeg_8192x8193.jpg": jpeg("jpeg_baseline.jpg", SQUARE, SQUARE + 1),
        "size_jpeg_at_limit_short.jpg": jpeg("jpeg_baseline.jpg", SQUARE, SQUARE),
        "size_jpeg_progressive_8192x8193.jpg": jpeg("jpeg_progressive.jpg", SQUARE, SQUARE + 1),
        "size_jpeg_progressive_at_limit_short.jpg": jpeg("jpeg_progressive.jpg", SQUARE, SQUARE),
    }
    for name, data in others.items():
        write("picture", name, data)
    texture = ["size_tga_rle_8192x8193.tga", "size_png_8192x8193.png", "size_jpeg_at_limit_short.jpg",
               "size_jpeg_progressive_at_limit_short.jpg"]
    for name in texture:
        write("texture", name, others[name])
    write("texture", "size_rle8_12552x7936.bmp", bitmaps()["size_rle8_12552x7936"])
    write("texture", "size_rle8_at_limit_short.bmp", bitmaps()["size_rle8_at_limit_short"])


if __name__ == "__main__":
    main()
