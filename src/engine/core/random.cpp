// A linear congruential generator with 15-bit results: small, fast and the same on every
// machine, which is what repeatable effects and tests need.
#include "engine/core/random.h"

namespace {

uint32_t g_state = 1;

} // namespace

void ZD_SeedRandom(uint32_t seed) {
    g_state = seed;
}

int ZD_Random() {
    g_state = g_state * 214013u + 2531011u;
    return (int)((g_state >> 16) & ZD_RANDOM_MAX);
}
