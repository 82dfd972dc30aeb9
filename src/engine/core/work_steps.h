// A count of the steps whose number depends on how the records of a file link up rather than on
// how many bytes it has: segments entered by a hierarchy walk, nodes an importer places in its
// hierarchy, the nodes, leaves and lists a walk of a BSP tree goes through. Tests and the fuzz
// replays read it to bound that work by the size of what was read.
#pragma once

#include <cstdint>

extern uint64_t zdWorkSteps;

// Counts n steps.
inline void ZD_CountWorkSteps(uint64_t n) {
    zdWorkSteps += n;
}
