// Engine start-up and shutdown.
#include "engine/startup.h"

#include "engine/memory.h"

void ZD_ShutdownEngine() { ZD_ShutdownDevice(); }

void ZD_ShutdownDevice() { ZD_MemShutdown(); }
