#pragma once
// Picture tools: decode picture files into plain 32-bit section bitmaps, and two in-place filters.
#include "win32.h"

namespace Tools {

// size non-zero: data is a picture file image of that many bytes; size 0: data is a narrow file path.
// The result is a bottom-up 32-bit section bitmap owned by the caller; opaque black comes out as 0 (it is
// the colour key of the load). Every failure throws Tools::EFailed.
HBITMAP LoadPicture(const void* data, unsigned int size);
HBITMAP LoadPicture(const char* path);

// Mirrors left to right in place; a middle column of an odd width stays.
void MirrorImage(HBITMAP bitmap);
// Grey = trunc(G x 0.587 + B x 0.114 + R x 0.299), written back as RGB(grey, grey, grey).
void GrayFilterImage(HBITMAP bitmap);

} // namespace Tools
