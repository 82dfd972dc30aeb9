// Engine start-up and shutdown: the top of the engine, calling into every folder below.
#pragma once

// Brings the engine to the point where display modes can be enumerated: state reset, memory
// tracker, math table, deferred-list arrays of `capacity` entries, Direct3D object, adapters,
// the device dialog and the library-file handlers.
void ZD_InitializeEngine(int capacity);
// Detects the processor and fills every slot of the math table with the matching routine set.
void ZD_InitializeMath();
// The device choice without a dialog: builds the device list and takes the first adapter and
// its first device. A program or test that shows no device dialog registers it as
// zdShellLinks.chooseD3DDevice.
void ZD_ChooseFirstDevice(int* adapterChoice, int* secondAdapterChoice, int* deviceChoice);
// Shuts the engine down: frees its arrays, releases the device and reports memory leaks.
// Harmless when called twice.
void ZD_ShutdownEngine();
// The second half of shutdown: device objects, cameras, the memory tracker.
void ZD_ShutdownDevice();
// The installed DirectX version as 0x0100 x major + minor (0x0800 here).
int ZD_GetDirectXVersion();
