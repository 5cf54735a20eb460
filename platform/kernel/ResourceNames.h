#pragma once
// Resource names are compared upper-cased, the way Windows does it (Unicode case mapping, for the letters
// that Windows-1252 can spell). The loader and the resource-library writer both use this one rule.

namespace platform::kernel {

inline char16_t UpcaseResourceChar(char16_t c)
{
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
    switch (c) {
    case 0xFF:
        return 0x178;
    case 0xB5:
        return 0x39C;
    case 0x161:
        return 0x160;
    case 0x153:
        return 0x152;
    case 0x17E:
        return 0x17D;
    default:
        return c;
    }
}

} // namespace platform::kernel
