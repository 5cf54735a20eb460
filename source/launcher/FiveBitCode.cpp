/*
 * Turns bytes into letters and digits and back, five bits per character, for the high-score file.
 */
#include "launcher/FiveBitCode.h"

#include <cstdint>

std::string EncodeFiveBit(const std::string& bytes)
{
    // Rounded up so that the trailing bits get a character: one byte gives (8 + 4) / 5 = 2
    // characters.
    const size_t characters = (8 * bytes.size() + 4) / 5;
    std::string out;
    out.reserve(characters);
    uint32_t bits = 0; // pending bits, right-aligned
    int count = 0;
    size_t next = 0;
    // Up to 12 bits are pending at once; older bits shift out at the top, and only the low count
    // bits are read. For the byte 0xFF, the first character is 31 ('6'). The three 1 bits left,
    // followed by two zero bits, give 28 ('3'), so the output is "63".
    while (out.size() < characters) {
        if (count < 5) {
            // Past the input, the last group is filled up with zero bits.
            const uint8_t byte = next < bytes.size() ? static_cast<uint8_t>(bytes[next]) : 0;
            ++next;
            bits = (bits << 8) | byte;
            count += 8;
        }
        const uint32_t value = (bits >> (count - 5)) & 31u;
        count -= 5;
        out += static_cast<char>(value < 26 ? 'A' + value : '1' + (value - 26));
    }
    return out;
}

std::string DecodeFiveBit(const std::string& text)
{
    const size_t length = 5 * text.size() / 8;
    std::string out;
    out.reserve(length);
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        // Digits map back by their code: '1' (49) - 23 gives 26 and '6' gives 31, which undoes the
        // encoder's alphabet.
        const int raw = c >= 'A' ? c - 'A' : c - 23;
        bits = (bits << 5) | (static_cast<uint32_t>(raw) & 31u);
        count += 5;
        if (count >= 8) {
            count -= 8;
            // The cap drops the padding bits of the last character: "63" yields 10 bits, but 5 * 2
            // / 8 = 1 byte is kept, namely 255.
            if (out.size() < length) out += static_cast<char>((bits >> count) & 0xFFu);
        }
        // Only the count bits not yet output are kept, so bits never holds more than 12 bits.
        bits &= (1u << count) - 1u;
    }
    return out;
}
