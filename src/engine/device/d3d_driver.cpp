// The Direct3D back end of the graphics-driver table.
#include "engine/device/d3d_driver.h"

#include "engine/core/deferred_triangle.h"
#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/device/device_resources.h"
#include "engine/device/device_setup.h"
#include "engine/device/draw_2d.h"
#include "engine/device/presentation.h"
#include "engine/images/image_surface.h"
#include "engine/textures/texture_selection.h"
#include "engine/textures/texture_table.h"

// Zero-initialised as a namespace-scope object, so every link is null until a program or the
// renderer registers it.
ZD_DEVICE_LINKS zdDeviceLinks;

// Points every entry below at this back end's routines, overwriting what the table held; locking
// and unlocking the page go to ZD_LockTarget and ZD_UnlockTarget. The reset links and the deferred
// records are filled only where still empty, so a second call keeps them.
void ZD_InstallD3DDriver() {
    ZD_DRIVER_TABLE& d = zdDriver;
    d.ZD_SetMode = ZD_SetMode;
    d.ZDGFX_LockPage = ZD_LockTarget;
    d.ZDGFX_UnlockPage = ZD_UnlockTarget;
    d.ZDGFX_SetClipRect = ZDGFX_SetClipRect;
    d.ZDGFX_SetColor = ZDGFX_SetColor;
    d.ZDGFX_FillRect = ZDGFX_FillRect;
    d.ZDGFX_Rectangle = ZDGFX_Rectangle;
    d.ZDGFX_Line = ZDGFX_Line;
    d.ZDGFX_VLine = ZDGFX_VLine;
    d.ZDGFX_HLine = ZDGFX_HLine;
    d.ZDGFX_OutText = ZDGFX_OutText;
    d.ZDGFX_MakeColor = ZDGFX_MakeColor;
    d.ZDGFX_GetBlock = ZDGFX_GetBlock;
    d.ZDGFX_PutBlock = ZDGFX_PutBlock;
    d.ZDGFX_PutPaletteBlock = ZDGFX_PutPaletteBlock;
    d.ZDGFX_PutBitmap = ZDGFX_PutBitmap;
    d.ZDGFX_ClearScreen = ZDGFX_ClearScreen;
    d.ZDGFX_ClearViewport = ZDGFX_ClearViewport;
    d.ZDGFX_ClearViewportFlags = ZDGFX_ClearViewportFlags;
    d.ZDGFX_SetActivePage = ZDGFX_SetActivePage;
    d.ZDGFX_Flip = ZDGFX_Flip;
    d.ZDGFX_AddSurfaceTexture = ZDGFX_AddSurfaceTexture;
    d.ZDGFX_AddAlphaSurfaceTexture = ZDGFX_AddAlphaSurfaceTexture;
    d.ZDGFX_InitTextures = ZDGFX_InitTextures;
    d.ZDGFX_FreeAllTextures = ZDGFX_FreeAllTextures;
    d.ZDGFX_LoadTexture = ZDGFX_LoadTexture;
    d.ZDGFX_LoadAlphaTexture = ZDGFX_LoadAlphaTexture;
    d.ZDGFX_DrawTexture = ZDGFX_DrawTexture;
    d.ZDGFX_DrawTextureRect = ZDGFX_DrawTextureRect;
    d.ZDGFX_SetTexturePalette = ZDGFX_SetTexturePalette;
    // The renderer's routines, where it registered them.
    const ZD_DEVICE_LINKS& links = zdDeviceLinks;
    // A null endScene or renderFaceList leaves the table's previous entry in place, while the
    // three fog entries are copied even when null.
    if (links.endScene) d.ZD_EndScene = links.endScene;
    if (links.renderFaceList) d.ZD_RenderFaceList = links.renderFaceList;
    d.ZD_SetFogColor = links.setFogColor;
    d.ZD_EnableFog = links.enableFog;
    d.ZD_SetFogRange = links.setFogRange;
    d.ZDGFX_FreeTexture = ZDGFX_FreeTexture;
    d.ZDGFX_SelectTexture = ZDGFX_SelectTexture;
    // A device reset releases and restores the render textures and shaders, unless a program
    // registered routines of its own.
    ZD_DEVICE_LINKS& resets = zdDeviceLinks;
    // Filled only when empty, so reset routines a program registered before installation win over
    // the engine's own.
    if (!resets.releaseDeviceResources) resets.releaseDeviceResources = ZD_ReleaseDeviceResources;
    if (!resets.restoreDeviceResources) resets.restoreDeviceResources = ZD_RestoreDeviceResources;

    // Fixed options of the Direct3D path, set over whatever the settings held before.
    zdSettings.scaleExtraUVs = 1;
    zdSettings.texCoordMin = 0.01f;
    zdSettings.texCoordMax = 0.99f;
    zdSettings.floatLighting = 1;
    zdSettings.depthKeyMode = 3;

    const int capacity = zdEngine.deferredCapacity;
    // A capacity of zero or less allocates nothing. The size is computed in size_t so a large
    // capacity cannot overflow int, and a size above ZD_MEM_MAX_BLOCK is never requested, which
    // ends in the fatal error below like a failed allocation.
    if (capacity > 0 && !zdEngine.deferredRecords) {
        const size_t bytes = (size_t)capacity * sizeof(ZD_DEFERRED_TRI);
        if (bytes <= ZD_MEM_MAX_BLOCK)
            zdEngine.deferredRecords = (ZD_DEFERRED_TRI*)ZD_MALLOC(bytes);
        // The renderer stores deferred triangles without checking for records.
        if (!zdEngine.deferredRecords)
            ZD_FatalError("Not enough memory for the deferred triangles.", "ZD_InstallD3DDriver");
    }
}
