// Engine shutdown, kept apart from start-up: a fatal error anywhere in the engine runs it through
// zdFatalShutdown, whether start-up has run or not.
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/device/device_setup.h"
#include "engine/scene/camera.h"
#include "engine/startup.h"
#include "engine/textures/texture_selection.h"

// Set before anything runs: a fatal error shuts the engine down from the program's first moment.
void (*zdFatalShutdown)() = ZD_ShutdownEngine;

void ZD_ShutdownEngine() {
    for (int i = 0; i < 4; ++i) {
        if (zdEngine.deferredArrays[i]) ZD_FREE(zdEngine.deferredArrays[i]);
        zdEngine.deferredArrays[i] = nullptr;
    }
    if (zdEngine.deferredFlags) ZD_FREE(zdEngine.deferredFlags);
    zdEngine.deferredFlags = nullptr;
    // The capacity counts the arrays just freed; kept, it would have a driver installed later
    // make records for a list that no longer exists.
    zdEngine.deferredCapacity = 0;
    ZD_ShutdownDevice();
}

void ZD_ShutdownDevice() {
    if (zdSettings.verbose) ZD_Log("Shutting down D3D");
    if (zdEngine.device)
        for (DWORD stage = 0; stage < 8; ++stage) zdEngine.device->SetTexture(stage, nullptr);
    ZD_ReleaseBlankTexture();
    ZD_ReleaseBackBuffer();
    if (zdEngine.device) {
        // The adapter records hold the same device; forget it there too.
        for (ZD_ADAPTER& adapter : zdEngine.adapters)
            if (adapter.device == zdEngine.device) adapter.device = nullptr;
        zdEngine.device->Release();
        zdEngine.device = nullptr;
    }
    if (zdEngine.d3d) {
        for (ZD_ADAPTER& adapter : zdEngine.adapters)
            if (adapter.d3d == zdEngine.d3d) adapter.d3d = nullptr;
        zdEngine.d3d->Release();
        zdEngine.d3d = nullptr;
    }
    if (zdSettings.verbose) ZD_Log("Done shutdown  D3D");
    if (zdEngine.deferredRecords) ZD_FREE(zdEngine.deferredRecords);
    zdEngine.deferredRecords = nullptr;
    while (ZD_CAMERA* camera = ZD_GetCameraList()) ZD_DeleteCamera(camera);
    ZD_MemShutdown();
}
