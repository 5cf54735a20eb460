#include "crt.h"

#include <atomic>
#include <cstdint>

namespace crt {
namespace {
// The runtime's classic linear congruential generator: 15 random bits from the top half of the state.
std::atomic<uint32_t> gState{1};
} // namespace

void srand(unsigned int seed) { gState.store(seed); }

int rand()
{
    uint32_t next = gState.load() * 214013u + 2531011u;
    gState.store(next);
    return static_cast<int>((next >> 16) & 0x7FFFu);
}

} // namespace crt
