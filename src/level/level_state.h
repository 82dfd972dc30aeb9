// The mutable state of the level runtime: loading's and start-up's own record, and the one
// reset that puts every layer's record back to its start values.
#pragma once

#include "engine/device/viewport.h"

struct LEVEL_RUNTIME_STATE {
    char levelLoadMessage[512];
    ZD_VIEWPORT levelViewport;
    int levelEaxDetected;
};

extern LEVEL_RUNTIME_STATE levelRuntimeState;

// Puts the state of every layer back to its start values, as before the runtime started. For a
// runtime that holds nothing: a loaded level or an object the records point to is not freed.
void ResetLevelState();
