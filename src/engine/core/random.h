// The engine's random numbers: one generator for everything that scatters (particle emitters),
// seeded by the program or by a test, so that a run can be repeated exactly.
#pragma once

#include <cstdint>

// Largest number ZD_Random returns.
#define ZD_RANDOM_MAX 32767

// Starts the sequence again from a seed; the engine starts with seed 1.
void ZD_SeedRandom(uint32_t seed);
// The next number of the sequence, 0 to ZD_RANDOM_MAX.
int ZD_Random();
