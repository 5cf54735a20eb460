#pragma once
// The C runtime's random generator as the game knows it: range 0 to CRT_RAND_MAX, seeded with srand.
// glibc's rand has a different range and sequence, so the program calls these instead.

namespace crt {

constexpr int CRT_RAND_MAX = 32767;

void srand(unsigned int seed);
int rand();

} // namespace crt
