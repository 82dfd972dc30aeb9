// The Direct3D back end of the graphics-driver table, and the links through which device set-up
// reaches the modules above it.
#pragma once

#include <cstdint>

struct ZD_FACE;
struct ZD_VERTEX;
struct ZD_SCREEN_VERTEX;

// Routines that device set-up and the driver installation call but cannot name:
// they belong to the renderer, which sits above the engine, or to the resource modules that
// build on device set-up. The renderer registers its entries before engine start-up, which
// stops the program when they are missing; the two reset routines default to the engine's own.
// A test that clears an entry later has that step skipped, or the slot keeps its trap.
struct ZD_DEVICE_LINKS {
    // Driver routines of the renderer, copied into the table by ZD_InstallD3DDriver.
    void (*endScene)();
    void (*renderFaceList)(ZD_FACE* faces, ZD_VERTEX* vertices, ZD_SCREEN_VERTEX* work, int count);
    void (*setFogColor)(uint32_t colour);
    void (*enableFog)(int on);
    void (*setFogRange)(float start, float end);
    // Last step of device creation: the renderer's per-type tables once the device and its
    // default states exist.
    void (*initRenderMethods)();
    // Last step of the default device states: forget the bound stream sources.
    void (*resetStreamSources)();
    // Around a device reset: release the default-pool resources before, recreate them after.
    void (*releaseDeviceResources)();
    void (*restoreDeviceResources)();
};

extern ZD_DEVICE_LINKS zdDeviceLinks;

// Fills the table with the Direct3D routines, sets the options that go with them and allocates
// the deferred-triangle records. Called once, after start-up and EnumDisplaymodes.
void ZD_InstallD3DDriver();
