// Engine start-up and shutdown.
#pragma once

// Shuts the engine down: frees its arrays, releases the device and reports memory leaks.
// Harmless when called twice.
void ZD_ShutdownEngine();
// The second half of shutdown: device objects, cameras, the memory tracker.
void ZD_ShutdownDevice();
