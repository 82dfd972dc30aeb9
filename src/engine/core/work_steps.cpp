// The work-step count.
#include "engine/core/work_steps.h"

uint64_t zdWorkSteps = 0;
