// Engine start-up and shutdown.
#include "engine/startup.h"

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/core/shell_services.h"
#include "engine/device/d3d_driver.h"
#include "engine/device/device_setup.h"
#include "engine/files/jmx_library.h"
#include "engine/files/library_handlers.h"
#include "engine/images/mip_reduction.h"
#include "engine/materials/material.h"
#include "engine/math/math_table.h"
#include "engine/math/matrix.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/scene/render_links.h"
#include "engine/shaders/shaders.h"
#include "engine/textures/render_textures.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_table.h"
#include "platform/d3d8/directx_version.h"
#include "platform/win32/process.h"

ZD_SHELL_LINKS zdShellLinks;

// The engine asks for the interfaces of this SDK version.
#define ZD_D3D_SDK_VERSION 120

int ZD_GetDirectXVersion() {
    return ZdInstalledDirectXVersion();
}

void ZD_InitializeMath() {
    bool use3DNow = (ZD_DetectCPU() & ZD_CPU_3DNOW) != 0;
    if (zdSettings.verbose)
        ZD_Log("%s", use3DNow ? "AMD 3D Now Processor found" : "AMD 3D Now Processor not found");
    ZD_InstallMathSet(use3DNow);
}

void ZD_ChooseFirstDevice(int* adapterChoice, int* secondAdapterChoice, int* deviceChoice) {
    *adapterChoice = 0;
    *secondAdapterChoice = 0;
    *deviceChoice = 0;
    ZD_BuildDeviceList();
}

// Stops the program at start-up when the renderer or the device dialog was not registered: the
// engine reaches both only through their links, and a missing one would otherwise show as a
// frame that stays empty.
static void CheckLinks() {
    const ZD_DEVICE_LINKS& d = zdDeviceLinks;
    const ZD_RENDER_LINKS& r = zdRenderLinks;
    const bool renderer = d.endScene && d.renderFaceList && d.setFogColor && d.enableFog &&
                          d.setFogRange && d.initRenderMethods && d.resetStreamSources &&
                          r.transformSegmentTree && r.transformBillboardSegment && r.drawEntity &&
                          r.buildObjectTnl && r.makeTnlBuffers && r.createEntityTnl &&
                          r.updateEntityLOD && r.freeEntityTnl;
    if (!renderer)
        ZD_FatalError("The renderer is not registered: the program must call ZD_RegisterRenderer "
                      "before it starts the engine.",
                      "ZD_InitializeEngine");
    if (!zdShellLinks.chooseD3DDevice)
        ZD_FatalError("No device dialog is registered: the program must register one (or "
                      "ZD_ChooseFirstDevice) before it starts the engine.",
                      "ZD_InitializeEngine");
}

// Resets the state every engine module keeps of its own.
static void ResetModuleStates() {
    ZD_ResetCameraState();
    ZD_ResetLightState();
    ZD_ResetLibraryState();
    ZD_ResetJmxLibraryState();
    ZD_ResetTextureState();
    ZD_ResetTextureFormatState();
    ZD_ResetMaterialState();
    ZD_ResetShaderState();
    ZD_ResetRenderTextureState();
    ZD_ResetMipReductionState();
    ZD_ResetRenderState();
}

// Reads the identifier and desktop mode of every adapter (at most the table's size).
static void ReadAdapters() {
    UINT count = zdEngine.d3d->GetAdapterCount();
    if (count > ZD_MAX_ADAPTERS) count = ZD_MAX_ADAPTERS;
    zdEngine.adapterCount = (int)count;
    for (UINT i = 0; i < count; ++i) {
        zdEngine.d3d->GetAdapterIdentifier(i, 0, &zdEngine.adapters[i].identifier);
        zdEngine.d3d->GetAdapterDisplayMode(i, &zdEngine.adapters[i].desktopMode);
    }
}

void ZD_InitializeEngine(int capacity) {
    CheckLinks();
    ZD_ClearEngineState();
    ResetModuleStates();
    zdEngine.textureRectDepth = 1.0f;
    ZD_MemInit();

    int version = ZD_GetDirectXVersion();
    if (zdSettings.verbose) ZD_Log("DirectX version %x", version);
    if (version < 0x0800)
        MessageBox(zdEngine.windowHandle,
                   "You need to install DirectX 8 or later before running this program.",
                   "DirectX 7 not installed",
                   MB_OK | MB_ICONERROR | MB_SYSTEMMODAL | MB_SETFOREGROUND);

    ZD_InitializeMath();

    // The deferred list's sort keys and indices, then its per-record flags. Without them the
    // first frame could not run: say so now instead of failing later.
    if (capacity < 0) capacity = 0;
    for (int i = 0; i < 4; ++i) {
        zdEngine.deferredArrays[i] = (int32_t*)ZD_MALLOC((size_t)capacity * sizeof(int32_t));
        if (!zdEngine.deferredArrays[i])
            ZD_FatalError("Not enough memory to start the engine.", "ZD_InitializeEngine");
    }
    zdEngine.deferredFlags = (uint8_t*)ZD_MALLOC(capacity);
    if (!zdEngine.deferredFlags)
        ZD_FatalError("Not enough memory to start the engine.", "ZD_InitializeEngine");
    zdEngine.deferredCapacity = capacity;

    ZD_MatrixIdentity(&zdEngine.worldTransform);
    ZD_MatrixIdentity(&zdEngine.workMatrix);

    zdSettings.depthKeyMode = 1;
    zdSettings.useImagePalette = 1;
    zdSettings.missingTextureFatal = 0;

    ZD_SetAmbientLight(0, 0, 0);

    zdEngine.d3d = Direct3DCreate8(ZD_D3D_SDK_VERSION);
    if (!zdEngine.d3d) {
        // Every later step (modes, device) needs the Direct3D object.
        ZD_FatalError("Direct3D 8 could not be started.", "Direct3DCreate8");
    }
    zdEngine.adapters[0].d3d = zdEngine.d3d;
    zdEngine.adapters[0].device = zdEngine.device;
    ReadAdapters();
    zdShellLinks.chooseD3DDevice(&zdEngine.adapterChoice, &zdEngine.secondAdapterChoice,
                                 &zdEngine.deviceChoice);
    ZD_SelectDevice(0);

    ZD_RegisterLibraryHandlers();
}
