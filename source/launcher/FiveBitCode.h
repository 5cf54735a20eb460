#pragma once
// The letters-and-digits encoding of the high-score file: the input read as a string of bits, most
// significant bit of each byte first, five bits to a character ('A' to 'Z' for 0 to 25, '1' to '6' for 26 to
// 31). n bytes give (8n + 4) / 5 characters; m characters give 5m / 8 bytes. There is no padding.
#include <string>

std::string EncodeFiveBit(const std::string& bytes);
// Characters outside the alphabet decode to their value's low five bits; the digest check of the file
// catches any change that alters the bytes.
std::string DecodeFiveBit(const std::string& text);
